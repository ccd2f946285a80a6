#include "platform/folder_watch.h"

#include <windows.h>

#include <cerrno>
#include <cstddef>
#include <cwchar>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/folder_watch_batch.h"
#include "platform/windows/wide.h"

namespace velkor::platform {

namespace fs = std::filesystem;

namespace {

using Clock = FolderWatchBatch::Clock;
using windows::UniqueHandle;

constexpr DWORD kFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES |
                          FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION |
                          FILE_NOTIFY_CHANGE_SECURITY;
// The system keeps what arrives between two reads in a buffer of the size that the read asked for; 64 KiB is
// the most that a folder on a network share accepts.
constexpr DWORD kBufferBytes = 64 * 1024;

[[noreturn]] void throw_error(DWORD error) {
  int code = EIO;
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) code = ENOENT;
  if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) code = EACCES;
  if (error == ERROR_DIRECTORY) code = ENOTDIR;
  throw FileError(std::system_category().message(static_cast<int>(error)), code);
}

// UTF-8 with '/' between the names; an unpaired surrogate becomes U+FFFD.
std::string relative_text(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
  }
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

bool is_folder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;  // a link or junction is an entry, never entered
}

class Watcher {
 public:
  Watcher(const fs::path& root, SkipFolder skip, FolderWatch::Listener listener, std::chrono::milliseconds settle)
      : skip_(std::move(skip)), listener_(std::move(listener)), batch_(settle) {
    std::wstring path = fs::absolute(root).native();
    // The long form of the root, so that a name that the system reports in its short form is told by it.
    if (const DWORD size = ::GetLongPathNameW(path.c_str(), nullptr, 0); size > 0) {
      std::wstring long_form(size, L'\0');
      const DWORD got = ::GetLongPathNameW(path.c_str(), long_form.data(), size);
      if (got > 0 && got < size) path = long_form.substr(0, got);
    }
    prefix_ = path.ends_with(L'\\') || path.ends_with(L'/') ? path : path + L'\\';
    // Shared for reading, writing and deleting: the watch never keeps the user's own programs from anything.
    folder_.reset(::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    if (!folder_) throw_error(::GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(folder_.get(), &info)) throw_error(::GetLastError());
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      throw FileError(std::generic_category().message(ENOTDIR), ENOTDIR);
    }
    io_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    stop_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!io_ || !stop_) throw_error(::GetLastError());
    for (auto& buffer : buffers_) buffer.resize(kBufferBytes / sizeof(DWORD));
    // The watch starts with the first read: from here on nothing is missed.
    if (!start_read()) throw_error(::GetLastError());
  }

  ~Watcher() {
    if (!pending_) return;
    // The system writes into the buffer until the read has ended: wait for its end before the buffer goes.
    ::CancelIoEx(folder_.get(), &overlapped_);
    DWORD ignored = 0;
    ::GetOverlappedResult(folder_.get(), &overlapped_, &ignored, TRUE);
  }

  void stop() noexcept { ::SetEvent(stop_.get()); }

  void run() {
    for (;;) {
      DWORD timeout = INFINITE;
      if (const auto due = batch_.due()) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count();
        timeout = static_cast<DWORD>(std::max<decltype(wait)>(wait, 0));
      }
      const HANDLE handles[2] = {stop_.get(), io_.get()};
      const DWORD woke = ::WaitForMultipleObjects(pending_ ? 2 : 1, handles, FALSE, timeout);
      if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED) return;
      if (woke == WAIT_OBJECT_0 + 1) completed();
      if (auto changes = batch_.take(Clock::now())) {
        try {
          listener_(std::move(*changes));
        } catch (...) {
        }
      }
    }
  }

 private:
  bool start_read() {
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = io_.get();
    ::ResetEvent(io_.get());
    pending_ = ::ReadDirectoryChangesW(folder_.get(), buffers_[current_].data(), kBufferBytes, TRUE, kFilter, nullptr,
                                       &overlapped_, nullptr) != 0;
    return pending_;
  }

  void completed() {
    DWORD bytes = 0;
    const bool ok = ::GetOverlappedResult(folder_.get(), &overlapped_, &bytes, FALSE) != 0;
    const DWORD error = ok ? ERROR_SUCCESS : ::GetLastError();
    pending_ = false;
    const std::vector<DWORD>& filled = buffers_[current_];
    current_ ^= 1;
    const Clock::time_point now = Clock::now();
    // More than the buffer held (no bytes, or ERROR_NOTIFY_ENUM_DIR): the names are lost. Any other failure
    // (the root removed, its volume gone) ends the watch, after telling.
    if (!ok && error != ERROR_NOTIFY_ENUM_DIR) {
      end(now);
      return;
    }
    // The next read is asked for before these names are looked at, so that fewer wait in the system's buffer.
    if (!start_read()) end(now);
    if (!ok || bytes == 0) {
      batch_.overflowed(now);
      return;
    }
    const auto* data = reinterpret_cast<const std::byte*>(filled.data());
    for (DWORD at = 0; at + offsetof(FILE_NOTIFY_INFORMATION, FileName) <= bytes;) {
      const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(data + at);
      const std::size_t room = (bytes - at - offsetof(FILE_NOTIFY_INFORMATION, FileName)) / sizeof(WCHAR);
      const std::size_t length = std::min<std::size_t>(info->FileNameLength / sizeof(WCHAR), room);
      handle(info->Action, std::wstring_view(info->FileName, length), now);
      if (info->NextEntryOffset == 0) break;
      at += info->NextEntryOffset;
    }
  }

  // The handle goes at once: a root being removed is gone only when no handle holds it any more.
  void end(Clock::time_point now) {
    batch_.overflowed(now);
    folder_.reset();
  }

  std::wstring full(std::wstring_view relative) const { return prefix_ + std::wstring(relative); }

  // The name in its long form, where the system reported a short one ("MODPRO~1"); a name that is gone keeps
  // the form it came in.
  std::wstring long_name(std::wstring_view relative) const {
    std::wstring name(relative);
    if (name.find(L'~') == std::wstring::npos) return name;
    const std::wstring path = full(name);
    const DWORD size = ::GetLongPathNameW(path.c_str(), nullptr, 0);
    if (size == 0) return name;
    std::wstring long_form(size, L'\0');
    const DWORD got = ::GetLongPathNameW(path.c_str(), long_form.data(), size);
    if (got == 0 || got >= size || got <= prefix_.size()) return name;
    long_form.resize(got);
    if (::_wcsnicmp(long_form.c_str(), prefix_.c_str(), prefix_.size()) != 0) return name;
    return long_form.substr(prefix_.size());
  }

  bool skipped(const std::string& folder) const { return skip_ && skip_(folder); }

  // Windows watches the whole tree at once: a skipped folder is left out by its path.
  bool below_skipped(const std::string& path) const {
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
      if (skipped(path.substr(0, slash))) return true;
    }
    return false;
  }

  void handle(DWORD action, std::wstring_view reported, Clock::time_point now) {
    const std::wstring relative = long_name(reported);
    const std::string path = relative_text(relative);
    if (path.empty() || below_skipped(path)) return;
    const DWORD attributes = ::GetFileAttributesW(full(relative).c_str());
    switch (action) {
      case FILE_ACTION_ADDED:
      case FILE_ACTION_RENAMED_NEW_NAME:
        if (is_folder(attributes)) {
          if (skipped(path)) return;
          batch_.changed(path, now);
          // A folder moved in brings its entries without a word about them.
          scan(relative, now);
        } else {
          batch_.changed(path, now);
        }
        return;
      case FILE_ACTION_REMOVED:
      case FILE_ACTION_RENAMED_OLD_NAME:
        // What the name was is gone with it: a name `skip` holds is taken for the skipped folder.
        if ((attributes == INVALID_FILE_ATTRIBUTES || is_folder(attributes)) && skipped(path)) return;
        batch_.changed(path, now);
        return;
      case FILE_ACTION_MODIFIED:
        // A folder's own change comes with every change of its entries, which are reported themselves.
        if (is_folder(attributes)) return;
        // No word comes when a writer is done, so a file counts as written until it has rested.
        batch_.written(path, now);
        return;
      default:
        batch_.changed(path, now);
    }
  }

  // Every entry below `top` that `skip` keeps joins the batch (never through a link or junction).
  void scan(const std::wstring& top, Clock::time_point now) {
    std::vector<std::wstring> folders{top};
    while (!folders.empty() && !batch_.has_overflowed()) {
      const std::wstring folder = std::move(folders.back());
      folders.pop_back();
      WIN32_FIND_DATAW found{};
      const HANDLE find = ::FindFirstFileExW((full(folder) + L"\\*").c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
      if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // Gone again, or a file by now: the name's own change says so.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_DIRECTORY) {
          batch_.overflowed(now);
        }
        continue;
      }
      do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring child = folder + L'\\' + std::wstring(name);
        const std::string path = relative_text(child);
        const bool folder_entry = is_folder(found.dwFileAttributes);
        if (folder_entry && skipped(path)) continue;
        batch_.changed(path, now);
        if (folder_entry) folders.push_back(child);
      } while (::FindNextFileW(find, &found));
      ::FindClose(find);
    }
  }

  const SkipFolder skip_;
  const FolderWatch::Listener listener_;
  FolderWatchBatch batch_;
  std::wstring prefix_;  // the root's long path and a separator
  UniqueHandle folder_;
  UniqueHandle io_;
  UniqueHandle stop_;
  OVERLAPPED overlapped_{};
  bool pending_ = false;
  // One buffer takes the system's next names while the other is read; DWORD-aligned, as the call requires.
  std::vector<DWORD> buffers_[2];
  int current_ = 0;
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
