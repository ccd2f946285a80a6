#include "platform/folder_watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <thread>
#include <unordered_map>

#include "base/utf8.h"
#include "platform/files.h"
#include "platform/folder_watch_batch.h"
#include "platform/linux/unique_fd.h"
#include "platform/system_error.h"

namespace velkor::platform {

namespace fs = std::filesystem;

namespace {

using Clock = FolderWatchBatch::Clock;

// One watch per folder. Content is told by IN_MODIFY (bytes arrived, the file may still be open) and
// IN_CLOSE_WRITE (the writer is done), so that the batch can hold a long write back until it ends and report
// it once. IN_EXCL_UNLINK keeps a removed file that is still open from reporting its writes.
constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                  IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_EXCL_UNLINK | IN_ONLYDIR;

[[noreturn]] void throw_errno(int code) { throw FileError(system_error_text(code), code); }

std::string join(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty()) path.push_back('/');
  path.append(name);
  return path;
}

class Watcher {
 public:
  Watcher(const fs::path& root, SkipFolder skip, FolderWatch::Listener listener, std::chrono::milliseconds settle)
      : root_(fs::absolute(root)), skip_(std::move(skip)), listener_(std::move(listener)), batch_(settle) {
    inotify_ = UniqueFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!inotify_) throw_errno(errno);
    stop_ = UniqueFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!stop_) throw_errno(errno);
    // The root alone may be reached through a link: the user chose it.
    const int wd = ::inotify_add_watch(inotify_.get(), root_.c_str(), kEvents);
    if (wd < 0) throw_errno(errno);
    remember(wd, std::string());
    walk(std::string(), false, Clock::now());
  }

  void stop() noexcept {
    const std::uint64_t one = 1;
    while (::write(stop_.get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
  }

  void run() {
    for (;;) {
      int timeout = -1;
      if (const auto due = batch_.due()) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count();
        timeout = static_cast<int>(std::max<decltype(wait)>(wait, 0));
      }
      pollfd fds[2] = {{stop_.get(), POLLIN, 0}, {inotify_.get(), POLLIN, 0}};
      if (::poll(fds, 2, timeout) < 0 && errno != EINTR) return;
      if (fds[0].revents != 0) return;
      if (fds[1].revents & POLLIN) read_events();
      if (auto changes = batch_.take(Clock::now())) {
        try {
          listener_(std::move(*changes));
        } catch (...) {
        }
      }
    }
  }

 private:
  void remember(int wd, const std::string& folder) {
    if (const auto old = folders_.find(wd); old != folders_.end()) unmap(old->second, wd);
    folders_[wd] = folder;
    watches_[folder] = wd;
  }

  // Drops folder -> wd unless the folder's name has a newer watch already (a folder made again at once).
  void unmap(const std::string& folder, int wd) {
    if (const auto it = watches_.find(folder); it != watches_.end() && it->second == wd) watches_.erase(it);
  }

  // Stops watching `folder` and every folder below it: it left its place, and the kernel's watches would go on
  // reporting it under its old name.
  void forget(const std::string& folder) {
    const auto drop = [this](std::map<std::string, int>::iterator it) {
      ::inotify_rm_watch(inotify_.get(), it->second);
      folders_.erase(it->second);
      return watches_.erase(it);
    };
    if (const auto it = watches_.find(folder); it != watches_.end()) drop(it);
    // The paths below `folder` are those from "folder/" up to "folder0" ('0' follows '/').
    const std::string below = folder + '/';
    const std::string after = folder + '0';
    for (auto it = watches_.lower_bound(below); it != watches_.end() && it->first < after;) it = drop(it);
  }

  // Adds the watch of a folder found below the root; false when it is not watched (gone, a link or a file by
  // now, or the watch could not be added: then events were lost).
  bool watch(const std::string& folder, Clock::time_point now) {
    const fs::path path = root_ / folder;
    const int wd = ::inotify_add_watch(inotify_.get(), path.c_str(), kEvents | IN_DONT_FOLLOW);
    if (wd >= 0) {
      remember(wd, folder);
      return true;
    }
    // Gone, or not a folder any more: its parent reports that. Anything else (the user's watch limit,
    // ENOSPC, above all) leaves changes unseen.
    if (errno != ENOENT && errno != ENOTDIR) batch_.overflowed(now);
    return false;
  }

  // Watches every folder below `top` (a folder already watched) that `skip` keeps; with `report`, every entry
  // found joins the batch. Each folder's watch is added before it is read, so an entry made meanwhile is
  // either found or reported by its event.
  void walk(const std::string& top, bool report, Clock::time_point now) {
    std::vector<std::string> folders{top};
    while (!folders.empty()) {
      const std::string folder = std::move(folders.back());
      folders.pop_back();
      const fs::path path = root_ / folder;
      const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (folder.empty() ? 0 : O_NOFOLLOW);
      const int fd = ::open(path.c_str(), flags);
      if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP) batch_.overflowed(now);
        continue;
      }
      DIR* dir = ::fdopendir(fd);
      if (dir == nullptr) {
        ::close(fd);
        batch_.overflowed(now);
        continue;
      }
      while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool is_folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
          struct stat info {};
          is_folder = ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        }
        const std::string child = join(folder, name);
        const std::string text = base::utf8_lossy(child);
        if (is_folder && skip_ && skip_(text)) continue;
        if (report) batch_.changed(text, now);
        if (is_folder && watch(child, now)) folders.push_back(child);
      }
      ::closedir(dir);
    }
  }

  // Reads what the kernel holds, a few buffers at most: under a flood of events the loop still hands over its
  // batches and hears a stop.
  void read_events() {
    alignas(inotify_event) char buffer[64 * 1024];
    for (int reads = 0; reads < 16; ++reads) {
      const ssize_t got = ::read(inotify_.get(), buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;  // EAGAIN: drained
      const Clock::time_point now = Clock::now();
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        handle(*event, now);
      }
    }
  }

  void handle(const inotify_event& event, Clock::time_point now) {
    if (event.mask & IN_Q_OVERFLOW) {
      batch_.overflowed(now);
      return;
    }
    const auto found = folders_.find(event.wd);
    if (found == folders_.end()) return;  // a watch given up: its folder left its place
    if (event.mask & IN_IGNORED) {
      unmap(found->second, event.wd);
      folders_.erase(found);
      return;
    }
    if (event.mask & IN_UNMOUNT) {
      batch_.overflowed(now);
      return;
    }
    const std::string_view name(event.name, event.len == 0 ? 0 : ::strnlen(event.name, event.len));
    if (name.empty()) {
      // The folder itself: its entry in its parent reports it, but the root has no parent in the tree.
      if (found->second.empty() && (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF))) batch_.overflowed(now);
      return;
    }
    const std::string path = join(found->second, name);
    const std::string text = base::utf8_lossy(path);
    if (event.mask & IN_ISDIR) {
      if (skip_ && skip_(text)) return;
      if (event.mask & (IN_MOVED_FROM | IN_DELETE)) forget(path);
      batch_.changed(text, now);
      if ((event.mask & (IN_CREATE | IN_MOVED_TO)) && watch(path, now)) walk(path, true, now);
    } else if (event.mask & IN_MODIFY) {
      batch_.written(text, now);
    } else if (event.mask & IN_CLOSE_WRITE) {
      batch_.closed(text, now);
    } else {
      batch_.changed(text, now);
    }
  }

  const fs::path root_;
  const SkipFolder skip_;
  const FolderWatch::Listener listener_;
  FolderWatchBatch batch_;
  UniqueFd inotify_;
  UniqueFd stop_;
  std::unordered_map<int, std::string> folders_;  // watch -> folder below the root ("" for the root)
  std::map<std::string, int> watches_;            // folder -> watch, ordered so that a subtree is one range
};

}  // namespace

struct FolderWatch::Impl {
  std::shared_ptr<Watcher> watcher;
  std::thread thread;
};

FolderWatch::FolderWatch(const fs::path& root, SkipFolder skip, Listener listener, std::chrono::milliseconds settle)
    : impl_(std::make_unique<Impl>()) {
  impl_->watcher = std::make_shared<Watcher>(root, std::move(skip), std::move(listener), settle);
  // The thread holds the watcher too, so that a watch ended from its own listener outlives the listener's call.
  impl_->thread = std::thread([watcher = impl_->watcher] { watcher->run(); });
}

FolderWatch::~FolderWatch() {
  impl_->watcher->stop();
  if (impl_->thread.get_id() == std::this_thread::get_id()) {
    impl_->thread.detach();
  } else {
    impl_->thread.join();
  }
}

}  // namespace velkor::platform
