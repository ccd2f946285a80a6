#pragma once
// The folder as it stands, file by file. The project folder is the truth: the page's copy of the mod is a view of
// it, and each of its files carries a base, the digest of what the folder held at that path when this program
// last read or wrote it. A save writes a file only while the folder still holds its base, and takes in what
// changed there meanwhile (projects/commands.cpp).
//
// Digests are remembered with each file's stamp (platform::FileStamp), so that a file that stands exactly as it
// did is not read again. A stamp taken less than two seconds after the file's last change is not trusted: a write
// within the same tick of the file system's clock could leave the stamp as it was.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "platform/folder_handle.h"

namespace velkor::projects {

class ContainedFolder;

/// The digest a base is named by: the SHA-256 of the bytes, 64 lower-case hexadecimal digits.
std::string content_digest(std::string_view bytes);

/// What the folder holds at one relative path.
struct FolderEntry {
  enum class Kind {
    Absent,      // nothing, or a folder where the file was
    File,        // a regular file (or a link to one inside the folder)
    Unreadable,  // something that cannot be read as a file of the mod: no permission, a link leading out, ...
  };
  Kind kind = Kind::Absent;
  std::string digest;                // a file's
  std::optional<std::string> bytes;  // a file's, when they were read
  std::string reason;                // why an entry is unreadable, in Portuguese with the system's text
};

/// Looks at a project folder path by path, from the folder's own handle (a link is followed only while it stays
/// inside). One look serves one command; what it learns of each file's digest is remembered for the next.
class FolderLook {
 public:
  /// Throws Failure with the system's text when the folder cannot be opened.
  explicit FolderLook(const std::filesystem::path& root);
  ~FolderLook();
  FolderLook(const FolderLook&) = delete;
  FolderLook& operator=(const FolderLook&) = delete;

  /// What is at `relative` (a normalised path). The bytes are read when `with_bytes`, or when the digest is not
  /// known from the file's stamp. Never throws.
  FolderEntry look(const std::string& relative, bool with_bytes);

  /// Notes the file this program has just put at `relative`, whose bytes have `digest`.
  void wrote(const std::string& relative, const std::string& digest) noexcept;
  /// Forgets what was known of `relative` (a file this program removed).
  void removed(const std::string& relative) noexcept;

 private:
  const platform::FolderHandle* parent_of(const std::string& relative);

  std::filesystem::path root_;
  std::string key_;  // the resolved folder, which names its files in the memo
  std::unique_ptr<ContainedFolder> contained_;
  std::optional<platform::FolderHandle> top_;
  std::unordered_map<std::string, std::optional<platform::FolderHandle>> folders_;
};

/// True when the file at `relative` (below `root`) stands exactly as this program last wrote or read it: the
/// watch leaves out what the program itself did.
bool stands_as_known(const std::filesystem::path& root, const std::string& relative) noexcept;

/// Folders below a project that hold no file of the mod, by their path relative to `root` ('/'-separated): the
/// metadata folder at the top; version-control and Gradle stores at any depth; and, beside a Gradle build or
/// settings script, the outputs of the build, the test client and the IDEs (`build`, `run`, `out`, `bin`), and
/// the IntelliJ settings folder `.idea`, which changes as the IDE is used.
bool is_outside_mod(const std::filesystem::path& root, std::string_view relative_folder) noexcept;

/// True when one of the folders that hold `relative` (a normalised path below `root`) is outside the mod.
bool lies_outside_mod(const std::filesystem::path& root, std::string_view relative) noexcept;

/// The relative paths of the regular files below `root` (or below its folder `under`), links neither followed
/// nor taken, folders is_outside_mod leaves out skipped, in ascending byte order. Unreadable folders are skipped.
std::vector<std::string> walk_mod_files(const std::filesystem::path& root, std::string_view under = {});

}  // namespace velkor::projects
