#include "platform/file_transfer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/linux/fd_io.h"
#include "platform/system_error.h"

namespace velkor::platform {

namespace {

[[noreturn]] void fail(int code) { throw FileError(system_error_text(code), code); }

}  // namespace

OutputFile::OutputFile(const std::filesystem::path& path, unsigned mode) {
  do {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(mode));
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) fail(errno);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

void OutputFile::write(std::string_view bytes) {
  if (!write_all(fd_, bytes)) fail(errno);
}

void OutputFile::close() {
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) fail(errno);
}

InputFile::InputFile(const std::filesystem::path& path) {
  do {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) fail(errno);
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) fail(errno);
  }
}

std::int64_t InputFile::seek(std::int64_t offset, int whence) {
  const off_t position = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (position < 0) fail(errno);
  return static_cast<std::int64_t>(position);
}

void rename_path(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) fail(errno);
}

}  // namespace velkor::platform
