#pragma once
// Whole-file reads and writes with the system's own error texts.
//
// Writes never truncate a target in place: the bytes go to a new file, which is renamed over the target, so
// a reader (or a program killed midway) sees either the old or the new content, and a hard link at the
// target keeps the bytes it had. Every changing operation first tells the step hook (file_steps.h).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"

namespace velkor::platform {

/// A file-system failure; what() is the system's text for the error (e.g. "No such file or directory").
class FileError : public base::Failure {
 public:
  FileError(const std::string& text, int code) : base::Failure(text), code_(code) {}
  /// The system error number (an errno value; on Windows the mapped errno value where one exists).
  int code() const noexcept { return code_; }

 private:
  int code_;
};

/// Reads the whole file. Throws FileError.
std::string read_file(const std::filesystem::path& path);

/// Reads the whole of a file that must be a regular file of at most `limit` bytes: for the program's own files
/// (its data folder), where anything else was put there by someone else. The name is opened without following a
/// link and without waiting, so a link (to a device or anywhere else), a FIFO, a device or a folder fails at once,
/// and no more than `limit` bytes are ever read. Throws FileError: with the system's text when the file cannot be
/// opened (code ENOENT when it is missing); otherwise with a text in Portuguese that names the file and what it
/// is instead, code ELOOP for a link, EISDIR for a folder, EINVAL for anything else that is no regular file and
/// EFBIG for a file larger than `limit`.
std::string read_regular_file(const std::filesystem::path& path, std::uint64_t limit);

/// The FileError read_regular_file throws for `path` when it is no regular file of at most `limit` bytes (`code`
/// one of ELOOP, EISDIR, EINVAL, EFBIG).
FileError not_a_regular_file(const std::filesystem::path& path, int code, std::uint64_t limit);

/// Replaces `target` with `bytes` (temporary file ".<name>.tmp-<12 letters or digits>" in the same folder,
/// flushed, renamed over the target). `mode` is the permission of a newly written file before the process
/// umask. The folder must exist. Throws FileError; on failure the target is left as it was and no temporary
/// file remains. A temporary left by a killed process is removed by remove_replace_leftovers.
void replace_file(const std::filesystem::path& target, std::string_view bytes, unsigned mode = 0666);

/// Removes the temporaries of replace_file(target) that a stopped process left beside `target`. Never fails.
void remove_replace_leftovers(const std::filesystem::path& target) noexcept;

/// Creates the file or replaces its whole content in place (no temporary file, so a hard link at the path
/// is written through: only for files that the program itself made and nothing else links to). Throws
/// FileError.
void write_whole_file(const std::filesystem::path& path, std::string_view bytes);

/// Creates the file only when nothing of that name exists, not even a dangling link. Answers false (and
/// writes nothing) when something is there already. Throws FileError.
bool create_new_file(const std::filesystem::path& path, std::string_view bytes);

/// Whether write_new_file makes the bytes durable before it returns.
enum class Flush : bool { Later, Now };

/// Writes `bytes` into a file that must not exist yet (never through a link). With Flush::Now the bytes are
/// on the disk when it returns; with Flush::Later flush_file_system does that for many files at once. On
/// failure nothing of that name remains. Throws FileError.
void write_new_file(const std::filesystem::path& path, std::string_view bytes, Flush flush);

/// A file that must not exist yet (never opened through a link), written in pieces: for bytes that are made
/// while they are written, so that they never have to be held whole. The steps are those of write_new_file
/// (CreateFile when made, WriteFile before the first bytes, FlushFile before a Flush::Now). A file that is
/// not finished, or whose writing failed, is removed. Throws FileError.
class NewFile {
 public:
  explicit NewFile(const std::filesystem::path& path);
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile();

  void write(std::string_view bytes);
  /// Flushes when asked and closes; afterwards the file stays.
  void finish(Flush flush);

 private:
  void fail(unsigned long code);

  std::filesystem::path path_;
  std::intptr_t handle_;
  bool open_ = true;
  bool wrote_ = false;
};

/// Makes every write so far on the file system that holds `path` durable (one barrier for a batch of files
/// written with Flush::Later). Throws FileError.
void flush_file_system(const std::filesystem::path& path);

/// Makes the entries of a folder (renames and new names in it) durable. Never fails.
void flush_folder(const std::filesystem::path& folder) noexcept;

/// Renames `from` to `to`, replacing the file at `to` in one step: the name moves to the new file, so a hard
/// link at `to` keeps its old bytes. Throws FileError (code EXDEV when the two are on different file systems).
void move_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

/// Renames `from` to `to` only when nothing is at `to`; false (and `from` left as it was) when something
/// is. Throws FileError.
bool move_if_absent(const std::filesystem::path& from, const std::filesystem::path& to);

/// Removes a file (never a folder: a folder fails with the system's text). Throws FileError.
void remove_file(const std::filesystem::path& path);

/// Removes an empty folder. Throws FileError (a folder that holds something fails).
void remove_empty_folder(const std::filesystem::path& folder);

/// Creates the folder and every missing folder above it. Throws FileError with the system's text.
void create_folders(const std::filesystem::path& folder);

/// Whether the file system can report the path's metadata (it exists, links followed). Any failure to
/// ask, a missing file included, gives false.
bool metadata_readable(const std::filesystem::path& path) noexcept;

/// What names one file on one file system, whatever name or letter case reaches it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// The identity of the entry itself (a link is not followed); nullopt when it cannot be read.
std::optional<FileIdentity> file_identity(const std::filesystem::path& path) noexcept;

/// Which file a regular file is and how it stands: a write to it, a change of its metadata, its replacement
/// by another file or by a copy of itself all give another stamp (the change time is the system's own, which
/// no program sets).
struct FileStamp {
  FileIdentity identity;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // in the system's own units
  std::int64_t changed = 0;
  bool operator==(const FileStamp&) const = default;
};

/// The stamp of a regular file (a link is not followed); nullopt for anything else or when it cannot be read.
std::optional<FileStamp> file_stamp(const std::filesystem::path& path) noexcept;

/// The system clock in the units of FileStamp's times, and how many of them make a second.
std::int64_t file_clock_now() noexcept;
std::int64_t file_clock_ticks_per_second() noexcept;

}  // namespace velkor::platform
