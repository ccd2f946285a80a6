#pragma once
// Folders made for one piece of work (a Java download's staging folder, a build's workspace) in a parent that
// every running copy of the program may share: two instances over one data folder, or a start after a
// stopped one left its work behind. While the work runs, its folder is claimed: `<folder>.lock` beside it is
// locked (file_lock.h), and the system lets the lock go however the work ends. A folder that no running work
// claims is a leftover, which a clean-up may remove; a claimed one is never touched.
//
// Claims are made and looked at only while the parent's own lock (`<parent>.lock`, beside the parent) is
// held, so that a clean-up never meets a folder made but not claimed yet. That lock is held for moments: to
// create one folder, or to list the parent; never while anything is removed.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/file_lock.h"

namespace velkor::platform {

/// The claim of one folder of work, held while it lives.
class WorkClaim {
 public:
  WorkClaim(WorkClaim&&) noexcept = default;
  WorkClaim& operator=(WorkClaim&&) noexcept = default;
  ~WorkClaim() { release(); }

  const std::filesystem::path& folder() const noexcept { return folder_; }
  /// Lets the claim go and removes the lock file; the folder stays (a leftover from then on).
  void release() noexcept;

 private:
  friend class WorkArea;
  WorkClaim(std::filesystem::path folder, FileLock lock) noexcept;

  std::filesystem::path folder_;
  std::optional<FileLock> lock_;
};

/// A parent of folders of work, its lock held while this lives.
class WorkArea {
 public:
  /// Creates `parent` (and the folders above it) when missing and waits for its lock. Throws FileError.
  explicit WorkArea(const std::filesystem::path& parent);
  /// The area of an existing parent; nullopt when there is no such folder (nothing is created). Throws
  /// FileError when the lock cannot be had.
  static std::optional<WorkArea> existing(const std::filesystem::path& parent);

  /// Creates the folder `name` in the parent, claimed. Throws FileError (nothing is left behind then).
  WorkClaim create(const std::filesystem::path& name);

  /// The entries of the parent whose names start with `prefix` and that no running work claims, each named
  /// by its folder's path (a lock file whose folder is gone is named by the folder it was for). Entries that
  /// cannot be listed are passed over.
  std::vector<std::filesystem::path> leftovers(std::string_view prefix) const;

 private:
  WorkArea(std::filesystem::path parent, FileLock lock) noexcept;

  std::filesystem::path parent_;
  FileLock lock_;
};

/// The lock file that claims `folder`.
std::filesystem::path claim_file(const std::filesystem::path& folder);

/// Removes a leftover that WorkArea::leftovers named: the entry with everything in it (a link by itself),
/// then its lock file. Ignores every failure: what stays is met again by the next clean-up.
void remove_leftover(const std::filesystem::path& folder) noexcept;

}  // namespace velkor::platform
