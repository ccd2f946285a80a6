// Piecewise file reading and writing through CRT descriptors opened from Win32 handles, so that the names
// are UTF-16 and a reparse point in the place of an output file is refused instead of followed.

#include "platform/file_transfer.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/files.h"

namespace velkor::platform {

namespace {

[[noreturn]] void fail_last_error(DWORD error = ::GetLastError()) {
  int code = EIO;
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      code = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      code = EACCES;
      break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      code = EEXIST;
      break;
    case ERROR_NOT_SAME_DEVICE:
      code = EXDEV;
      break;
    default:
      break;
  }
  throw FileError(std::system_category().message(static_cast<int>(error)), code);
}

int descriptor_of(HANDLE handle, int flags) {
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (fd < 0) {
    ::CloseHandle(handle);
    throw FileError(std::generic_category().message(EMFILE), EMFILE);
  }
  return fd;
}

}  // namespace

OutputFile::OutputFile(const std::filesystem::path& path, unsigned /*mode: Windows files have no mode bits*/) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    throw FileError(std::generic_category().message(ELOOP), ELOOP);
  }
  HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) fail_last_error();
  fd_ = descriptor_of(handle, _O_WRONLY | _O_BINARY);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::_close(fd_);
}

void OutputFile::write(std::string_view bytes) {
  HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) fail_last_error();
    bytes.remove_prefix(written);
  }
}

void OutputFile::close() {
  const int fd = fd_;
  fd_ = -1;
  HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  const bool flushed = ::FlushFileBuffers(handle) != 0;
  const DWORD error = flushed ? 0 : ::GetLastError();
  if (::_close(fd) != 0) throw FileError(std::generic_category().message(errno), errno);
  if (!flushed) fail_last_error(error);
}

InputFile::InputFile(const std::filesystem::path& path) {
  HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) fail_last_error();
  fd_ = descriptor_of(handle, _O_RDONLY | _O_BINARY);
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::_close(fd_);
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
  HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
  DWORD got = 0;
  const DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  if (!::ReadFile(handle, buffer, want, &got, nullptr)) fail_last_error();
  return got;
}

std::int64_t InputFile::seek(std::int64_t offset, int whence) {
  HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
  const DWORD method = whence == SEEK_SET ? FILE_BEGIN : whence == SEEK_CUR ? FILE_CURRENT : FILE_END;
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER position;
  if (!::SetFilePointerEx(handle, distance, &position, method)) fail_last_error();
  return position.QuadPart;
}

void rename_path(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) fail_last_error();
}

}  // namespace velkor::platform
