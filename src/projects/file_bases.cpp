#include "projects/file_bases.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <system_error>

#include "base/failure.h"
#include "base/path_text.h"
#include "platform/sha256.h"
#include "projects/layout.h"
#include "projects/mod_files.h"

namespace velkor::projects {
namespace fs = std::filesystem;

std::string content_digest(std::string_view bytes) { return platform::sha256_hex(bytes); }

namespace {

// The digests this program knows, by resolved folder and relative path, each with the stamp its file had. Bounded:
// the entries least recently used go first.
class DigestMemo {
 public:
  struct Known {
    platform::FileStamp stamp;
    std::string digest;
    bool trusted = false;  // the stamp was taken long enough after the file's last change
  };

  static DigestMemo& instance() {
    static DigestMemo* memo = new DigestMemo();
    return *memo;
  }

  std::optional<Known> recall(const std::string& key) {
    const std::lock_guard guard(mutex_);
    const auto at = index_.find(key);
    if (at == index_.end()) return std::nullopt;
    order_.splice(order_.begin(), order_, at->second);
    return at->second->second;
  }

  void remember(const std::string& key, const platform::FileStamp& stamp, std::string digest) noexcept {
    try {
      const std::int64_t second = platform::file_clock_ticks_per_second();
      const std::int64_t now = platform::file_clock_now();
      Known known{stamp, std::move(digest), now - std::max(stamp.modified, stamp.changed) >= 2 * second};
      const std::lock_guard guard(mutex_);
      if (const auto at = index_.find(key); at != index_.end()) {
        at->second->second = std::move(known);
        order_.splice(order_.begin(), order_, at->second);
        return;
      }
      order_.emplace_front(key, std::move(known));
      index_.emplace(key, order_.begin());
      if (order_.size() > kLimit) {
        index_.erase(order_.back().first);
        order_.pop_back();
      }
    } catch (...) {
      // Not remembered: the file is read again next time.
    }
  }

  void forget(const std::string& key) noexcept {
    const std::lock_guard guard(mutex_);
    if (const auto at = index_.find(key); at != index_.end()) {
      order_.erase(at->second);
      index_.erase(at);
    }
  }

 private:
  static constexpr std::size_t kLimit = 400'000;
  std::mutex mutex_;
  std::list<std::pair<std::string, Known>> order_;
  std::unordered_map<std::string, std::list<std::pair<std::string, Known>>::iterator> index_;
};

std::string folder_key(const fs::path& root) {
  std::error_code ec;
  const fs::path resolved = fs::canonical(root, ec);
  return base::path_text(ec ? root : resolved);
}

std::string memo_key(const std::string& folder, const std::string& relative) { return folder + '\0' + relative; }

std::string parent_part(const std::string& relative) {
  const std::size_t slash = relative.rfind('/');
  return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

std::string leaf_part(const std::string& relative) {
  const std::size_t slash = relative.rfind('/');
  return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

FolderEntry unreadable(std::string reason) {
  FolderEntry entry;
  entry.kind = FolderEntry::Kind::Unreadable;
  entry.reason = std::move(reason);
  return entry;
}

}  // namespace

FolderLook::FolderLook(const fs::path& root)
    : root_(root), key_(folder_key(root)), contained_(std::make_unique<ContainedFolder>(root)) {
  top_.emplace(platform::FolderHandle::open_root(root));
}

FolderLook::~FolderLook() = default;

const platform::FolderHandle* FolderLook::parent_of(const std::string& relative) {
  std::string parent = parent_part(relative);
  auto at = folders_.find(parent);
  if (at == folders_.end()) {
    std::optional<platform::FolderHandle> handle;
    try {
      handle.emplace(top_->open_folder(parent, false));
    } catch (const base::Failure&) {
    }
    at = folders_.emplace(std::move(parent), std::move(handle)).first;
  }
  return at->second ? &*at->second : nullptr;
}

FolderEntry FolderLook::look(const std::string& relative, bool with_bytes) {
  const std::string key = memo_key(key_, relative);
  const std::string name = leaf_part(relative);
  if (name.empty() || name == "." || name == "..") return {};
  try {
    const platform::FolderHandle* parent = parent_of(relative);
    if (parent != nullptr) {
      switch (parent->kind(name)) {
        case platform::EntryKind::None:
        case platform::EntryKind::Folder:
          DigestMemo::instance().forget(key);
          return {};
        case platform::EntryKind::Other:
          return unreadable("não é um arquivo comum");
        case platform::EntryKind::File: {
          if (!with_bytes) {
            if (const auto known = DigestMemo::instance().recall(key); known && known->trusted) {
              if (parent->stamp(name) == known->stamp) {
                FolderEntry entry;
                entry.kind = FolderEntry::Kind::File;
                entry.digest = known->digest;
                return entry;
              }
            }
          }
          std::optional<platform::FolderHandle::StampedBytes> read = parent->read_stamped(name);
          if (!read) return {};  // gone meanwhile
          FolderEntry entry;
          entry.kind = FolderEntry::Kind::File;
          entry.digest = content_digest(read->bytes);
          if (read->steady) {
            DigestMemo::instance().remember(key, read->stamp, entry.digest);
          } else {
            DigestMemo::instance().forget(key);
          }
          entry.bytes = std::move(read->bytes);
          return entry;
        }
        case platform::EntryKind::Link:
          break;  // read through the resolved path below, while it stays inside
      }
    }
    // A link, or a place whose folders could not be opened one by one (a link on the way): read by its path
    // while it stays inside the folder.
    const fs::path target = root_ / fs::path(relative);
    std::error_code ec;
    const fs::file_status st = fs::status(target, ec);
    if (ec || !fs::exists(st)) {
      if (fs::is_symlink(fs::symlink_status(target, ec))) return unreadable("link que não leva a um arquivo");
      return {};
    }
    if (fs::is_directory(st)) return {};
    if (!contained_->contains(relative)) return unreadable("link que leva para fora da pasta do projeto");
    if (!fs::is_regular_file(st)) return unreadable("não é um arquivo comum");
    FolderEntry entry;
    entry.kind = FolderEntry::Kind::File;
    entry.bytes = platform::read_file(target);
    entry.digest = content_digest(*entry.bytes);
    return entry;
  } catch (const base::Failure& failure) {
    return unreadable(failure.what());
  }
}

void FolderLook::wrote(const std::string& relative, const std::string& digest) noexcept {
  try {
    if (const platform::FolderHandle* parent = parent_of(relative)) {
      if (const auto stamp = parent->stamp(leaf_part(relative))) {
        DigestMemo::instance().remember(memo_key(key_, relative), *stamp, digest);
        return;
      }
    }
    DigestMemo::instance().forget(memo_key(key_, relative));
  } catch (...) {
  }
}

void FolderLook::removed(const std::string& relative) noexcept {
  try {
    DigestMemo::instance().forget(memo_key(key_, relative));
  } catch (...) {
  }
}

bool stands_as_known(const fs::path& root, const std::string& relative) noexcept {
  try {
    const auto known = DigestMemo::instance().recall(memo_key(folder_key(root), relative));
    if (!known) return false;
    return platform::file_stamp(root / fs::path(relative)) == known->stamp;
  } catch (...) {
    return false;
  }
}

namespace {

bool is_tool_store(std::string_view name) {
  return name == ".git" || name == ".hg" || name == ".svn" || name == ".gradle";
}

bool is_build_output(std::string_view name) {
  return name == "build" || name == "run" || name == "out" || name == "bin" || name == ".idea";
}

bool has_gradle_script(const fs::path& folder) {
  for (const char* script : {"build.gradle", "build.gradle.kts", "settings.gradle", "settings.gradle.kts"}) {
    std::error_code ec;
    if (fs::is_regular_file(folder / script, ec)) return true;
  }
  return false;
}

}  // namespace

bool is_outside_mod(const fs::path& root, std::string_view relative_folder) noexcept {
  try {
    const std::size_t slash = relative_folder.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? relative_folder : relative_folder.substr(slash + 1);
    const std::string_view parent =
        slash == std::string_view::npos ? std::string_view() : relative_folder.substr(0, slash);
    if (parent.empty() && name == layout::kMetaFolder) return true;
    if (is_tool_store(name)) return true;
    if (is_build_output(name)) return has_gradle_script(parent.empty() ? root : root / fs::path(std::string(parent)));
    return false;
  } catch (...) {
    return false;
  }
}

bool lies_outside_mod(const fs::path& root, std::string_view relative) noexcept {
  for (std::size_t slash = relative.find('/'); slash != std::string_view::npos; slash = relative.find('/', slash + 1)) {
    if (is_outside_mod(root, relative.substr(0, slash))) return true;
  }
  return false;
}

std::vector<std::string> walk_mod_files(const fs::path& root, std::string_view under) {
  std::vector<std::string> found;
  std::vector<std::pair<fs::path, std::string>> pending;
  const std::string start(under);
  pending.emplace_back(start.empty() ? root : root / fs::path(start), start);
  while (!pending.empty()) {
    auto [dir, prefix] = std::move(pending.back());
    pending.pop_back();
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) continue;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      const fs::file_status st = it->symlink_status(ec);
      if (ec) continue;
      std::string name = base::path_text(it->path().filename());
      std::string relative = prefix.empty() ? std::move(name) : prefix + "/" + name;
      std::replace(relative.begin(), relative.end(), '\\', '/');
      if (fs::is_directory(st)) {
        if (!is_outside_mod(root, relative)) pending.emplace_back(it->path(), std::move(relative));
      } else if (fs::is_regular_file(st)) {
        found.push_back(std::move(relative));
      }
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace velkor::projects
