#pragma once
// Exclusive advisory locks on files, seen by every running copy of the program. The system lets a lock go
// when its holder closes the file or ends, however it ends (killed included), so a lock tells work under way
// from what a stopped process left behind. A lock belongs to one open of the file: two opens in one process
// exclude each other as two processes do. flock on Linux, LockFileEx on Windows.

#include <filesystem>
#include <memory>
#include <optional>

namespace velkor::platform {

class FileLock {
 public:
  /// Opens `path`, creating it when missing (a regular file, never through a link), and waits until its
  /// lock is held. Throws FileError with the system's text.
  static FileLock acquire(const std::filesystem::path& path);
  /// As acquire, without waiting: nullopt while another open holds the lock.
  static std::optional<FileLock> try_acquire(const std::filesystem::path& path);

  /// Whether the file at `path` is locked by another open. False when nothing is there; true when it cannot
  /// be told (the file cannot be opened, or is no regular file), so that nothing is taken for free that may
  /// not be. Never fails.
  static bool is_held(const std::filesystem::path& path) noexcept;

  FileLock(FileLock&&) noexcept;
  FileLock& operator=(FileLock&&) noexcept;
  ~FileLock();

  /// Lets the lock go and closes the file (the file stays).
  void release() noexcept;

  struct Handle;

 private:
  explicit FileLock(std::unique_ptr<Handle> handle) noexcept;
  std::unique_ptr<Handle> handle_;
};

}  // namespace velkor::platform
