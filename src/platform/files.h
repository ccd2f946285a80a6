#pragma once
// Whole-file reads and writes with the system's own error texts.
//
// Writes never truncate the target in place: the bytes go to a new file in the same folder, which is
// flushed to disk and then renamed over the target, so a reader sees either the old or the new content.

#include <filesystem>
#include <string>
#include <string_view>

#include "records/failure.h"

namespace velkor::platform {

/// A file-system failure; what() is the system's text for the error (e.g. "No such file or directory").
class FileError : public Failure {
 public:
  FileError(const std::string& text, int code) : Failure(text), code_(code) {}
  /// The system error number.
  int code() const noexcept { return code_; }

 private:
  int code_;
};

/// Reads the whole file. Throws FileError.
std::string read_file(const std::filesystem::path& path);

/// Replaces `target` with `bytes` (temporary file in the same folder, flushed, renamed over the target).
/// `mode` is the permission of a newly written file before the process umask. The folder must exist.
/// Throws FileError; on failure the target is left as it was and no temporary file remains.
void replace_file(const std::filesystem::path& target, std::string_view bytes, unsigned mode = 0666);

/// Creates the file or replaces its whole content in place (no temporary file: for files that nothing reads
/// while they are written, such as a mod's sources). Throws FileError.
void write_whole_file(const std::filesystem::path& path, std::string_view bytes);

/// Creates the file only when nothing of that name exists, not even a dangling link. Answers false (and
/// writes nothing) when something is there already. Throws FileError.
bool create_new_file(const std::filesystem::path& path, std::string_view bytes);

/// Removes a file (never a folder: a folder fails with the system's text). Throws FileError.
void remove_file(const std::filesystem::path& path);

/// Creates the folder and every missing folder above it. Throws FileError with the system's text.
void create_folders(const std::filesystem::path& folder);

/// Whether the file system can report the path's metadata (it exists, links followed). Any failure to
/// ask, a missing file included, gives false.
bool metadata_readable(const std::filesystem::path& path) noexcept;

}  // namespace velkor::platform
