#pragma once
// One lock per project folder, so that creates, saves and opens of one folder run one at a time.

#include <filesystem>
#include <memory>
#include <mutex>

namespace velkor::projects {

/// Holds the lock of one project folder (keyed by its resolved absolute path) while it lives.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder);
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  std::shared_ptr<std::mutex> mutex_;
  std::unique_lock<std::mutex> guard_;
};

}  // namespace velkor::projects
