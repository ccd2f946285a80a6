#pragma once
// A folder held open, and the changes made relative to it: the place checked is the place written, whatever
// happens to the names above it meanwhile.
//
// Every name below the root is reached from the root's handle one component at a time. On Linux each step is
// openat2 with RESOLVE_BENEATH (a link is followed only while it stays below the root) or, where the kernel
// lacks openat2, openat with O_NOFOLLOW (no link is followed at all). On Windows each step opens the
// component relative to its parent's handle without following a reparse point. A step that would leave the
// root, or go through a link it may not follow, fails with FileError code ELOOP. Every changing call first
// tells the step hook (file_steps.h).

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace velkor::platform {

/// What a name in a folder is, its link not followed.
enum class EntryKind { None, File, Folder, Link, Other };

/// The file system's limits on names where a folder lies.
struct NameLimits {
  std::size_t name_bytes = 255;   // one component (Windows: UTF-16 units)
  std::size_t path_bytes = 4096;  // a whole path, its terminating NUL included (Windows: 32,767 units)
};

class FolderHandle {
 public:
  /// Opens `root` itself (a link naming the root is followed: the user chose that folder). Throws FileError.
  static FolderHandle open_root(const std::filesystem::path& root);

  FolderHandle(FolderHandle&&) noexcept;
  FolderHandle& operator=(FolderHandle&&) noexcept;
  ~FolderHandle();

  /// Where this folder was when it was opened (for texts and the step hook only; never used to reach it).
  const std::filesystem::path& path() const noexcept { return path_; }

  /// Opens the folder `relative` below this one, creating the missing folders on the way when `create`.
  /// Throws FileError: ENOENT when it is missing and not created, ENOTDIR when a part is a file, ELOOP when a
  /// part is a link that leads out (or any link, where links cannot be followed safely).
  FolderHandle open_folder(std::string_view relative, bool create) const;

  /// A path that reaches `name` in this very folder, whatever happens to the names above it meanwhile: on
  /// Linux through the process's own descriptor of the folder (/proc/self/fd), on Windows the folder's path,
  /// which cannot change while the handle holds it. For path-based calls on a name in this folder.
  std::filesystem::path stable_path(std::string_view name) const;

  /// What `name` (one component) is in this folder.
  EntryKind kind(std::string_view name) const noexcept;

  /// The identity of the entry `name` (its link not followed).
  std::optional<FileIdentity> identity(std::string_view name) const noexcept;

  /// Reads `name` whole when it is a regular file, never through a link: nullopt when it is missing, a link
  /// or anything but a regular file. Throws FileError when it is a file that cannot be read.
  std::optional<std::string> read_regular_file(std::string_view name) const;

  /// The stamp of `name` when it is a regular file (its link not followed); nullopt for anything else.
  std::optional<FileStamp> stamp(std::string_view name) const noexcept;

  /// read_regular_file with the file's stamp. `steady` is false when the file changed while it was read (its
  /// bytes may then be a mix of two versions, and the stamp names neither for sure).
  struct StampedBytes {
    std::string bytes;
    FileStamp stamp;
    bool steady = true;
  };
  std::optional<StampedBytes> read_stamped(std::string_view name) const;

  /// True when `name` is a regular file (never reached through a link) that holds exactly `bytes`; false when it
  /// is anything else, holds anything else, or cannot be read.
  bool holds_exactly(std::string_view name, std::string_view bytes) const noexcept;

  /// Creates `name`, which must not exist (never through a link), and writes `bytes` into it, unflushed; with
  /// the execute permission (as far as the process's mask allows) when `executable` (Windows has none). On
  /// failure nothing of that name remains. Throws FileError.
  void write_new_file(std::string_view name, std::string_view bytes, bool executable = false) const;

  /// True when `name` is a regular file (its link not followed) that its owner may execute (Windows: never).
  bool is_executable_file(std::string_view name) const noexcept;

  /// Renames `name` in this folder to `to_name` in `to`, replacing a file (or a link, never followed) there.
  /// Throws FileError (EXDEV across file systems).
  void move_replacing(std::string_view name, const FolderHandle& to, std::string_view to_name) const;

  /// Removes the file (or link) `name`; never a folder. Throws FileError.
  void remove_file(std::string_view name) const;

  /// Removes the folder `name` when it is empty; false when it is not or cannot be removed.
  bool remove_empty_folder(std::string_view name) const noexcept;

  /// Makes everything written on this folder's file system durable. Throws FileError.
  void flush() const;

  /// The limits of names on this folder's file system.
  NameLimits name_limits() const noexcept;

 private:
  struct Native;
  FolderHandle(std::filesystem::path path, std::unique_ptr<Native> native);
  std::filesystem::path path_;
  std::unique_ptr<Native> native_;
};

/// The length of a name as the file system counts it against NameLimits: bytes on Linux, UTF-16 units on
/// Windows.
std::size_t name_length(std::string_view utf8_name) noexcept;

/// Whether names that differ only in ASCII letter case reach one entry in `folder`, told by its existing
/// entry `probe` (Windows: always).
bool folds_case(const std::filesystem::path& folder, std::string_view probe) noexcept;

/// True when the error of a FolderHandle step means a link that may not be followed.
inline bool is_refused_link(const FileError& error) noexcept { return error.code() == ELOOP; }

}  // namespace velkor::platform
