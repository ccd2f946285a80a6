#pragma once
// Files read and written piece by piece (downloads, archives), and renames, with the system's own error
// texts (FileError, platform/files.h).

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/files.h"

namespace velkor::platform {

/// A file being written. Created, or emptied when it exists; a link in its place is not followed.
class OutputFile {
 public:
  /// `mode` is the permission of a new file before the process umask. Throws FileError.
  explicit OutputFile(const std::filesystem::path& path, unsigned mode = 0666);
  ~OutputFile();  // closes a file still open, errors ignored
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Writes all of `bytes`. Throws FileError.
  void write(std::string_view bytes);
  /// Closes the file, reporting what the system could not write. Throws FileError.
  void close();

 private:
  int fd_ = -1;
};

/// A file being read.
class InputFile {
 public:
  /// Throws FileError.
  explicit InputFile(const std::filesystem::path& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  /// Up to `size` bytes; 0 at the end. Throws FileError.
  std::size_t read(char* buffer, std::size_t size);
  /// Moves the position like lseek (whence: SEEK_SET, SEEK_CUR or SEEK_END) and answers it. Throws FileError.
  std::int64_t seek(std::int64_t offset, int whence);

 private:
  int fd_ = -1;
};

/// Renames a file or folder (within one file system). Throws FileError.
void rename_path(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace velkor::platform
