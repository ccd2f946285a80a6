#pragma once
// Watching a folder tree for changes made by other programs: the system's own notifications (inotify on Linux,
// one watch per folder; ReadDirectoryChangesW over the whole tree on Windows), gathered into batches of
// relative paths on a thread of the watch's own. The receiver reads what the paths hold now; a batch says what
// to look at, never what it holds.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::platform {

/// Says which folders below the watched root are left unwatched: given a folder's path relative to the root
/// ('/'-separated UTF-8, never empty), true skips it and everything below it.
///
/// A skipped folder's own name is not reported either. Windows cannot tell what a removed name was, so there a
/// name removed or renamed away is taken for a skipped folder whenever `skip` holds for its path.
using SkipFolder = std::function<bool(std::string_view relative_folder)>;

/// The most paths one batch holds. Beyond it the batch says `overflow` instead: looking at the whole folder
/// costs less than that many single looks, and the watch's memory stays bounded.
inline constexpr std::size_t kMaxFolderChanges = 4096;

struct FolderChanges {
  /// Relative paths ('/'-separated UTF-8, no duplicates, ascending byte order) of entries created, written,
  /// removed, renamed (both the old and the new name) or whose attributes changed, below the root; never the
  /// root itself. A folder created (or moved in) is reported with every entry found in it. A folder removed or
  /// moved away may be reported by its own path alone: whatever was below a path that is no longer there is
  /// gone too.
  std::vector<std::string> paths;
  /// Events were lost (the system's queue overflowed, a watch could not be added): the receiver must look at
  /// the whole folder again. `paths` may then be incomplete.
  bool overflow = false;
};

class FolderWatch {
 public:
  using Listener = std::function<void(FolderChanges)>;
  /// Starts watching `root` and every folder below it that `skip` keeps (folders made later included; links are
  /// never followed). The listener runs on the watch's own thread, with the changes gathered until `settle` has
  /// passed without a new one (but at most 1 s after the first), never with nothing to say. Throws FileError
  /// (platform/files.h) when the root cannot be watched.
  ///
  /// A file that is still being written (bytes arrived within `settle` and, on Linux, it has not been closed
  /// since) is held back for the next batch, so that a long write is reported once, when it ends; a write that
  /// goes on for more than 5 s is reported while it lasts. A link naming the root itself is followed (the user
  /// chose that folder). The root's removal (on Linux its move too) says `overflow`. An exception from the
  /// listener is dropped.
  FolderWatch(const std::filesystem::path& root, SkipFolder skip, Listener listener,
              std::chrono::milliseconds settle = std::chrono::milliseconds(150));
  /// Stops; once it returns, the listener is not running and is never called again. Called from the listener
  /// itself, it returns at once and the watch's thread ends when the listener returns.
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velkor::platform
