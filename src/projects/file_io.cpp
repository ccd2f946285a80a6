#include "projects/file_io.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "projects/mod_files.h"
#include "records/failure.h"

namespace velkor::projects {
namespace {

void write_and_close(std::FILE* file, std::string_view bytes) {
  const bool wrote = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int write_error = errno;
  const bool closed = std::fclose(file) == 0;
  if (!wrote) throw Failure(system_error_text(write_error != 0 ? write_error : EIO));
  if (!closed) throw Failure(system_error_text(errno != 0 ? errno : EIO));
}

}  // namespace

std::string system_error_text(int code) { return std::system_category().message(code); }

void write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw Failure(system_error_text(errno != 0 ? errno : EIO));
  write_and_close(file, bytes);
}

bool create_new_file(const std::filesystem::path& path, std::string_view bytes) {
  // "x" opens with O_CREAT|O_EXCL, which fails on any existing name and never follows a link.
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (file == nullptr) {
    if (errno == EEXIST) return false;
    throw Failure(system_error_text(errno != 0 ? errno : EIO));
  }
  write_and_close(file, bytes);
  return true;
}

}  // namespace velkor::projects
