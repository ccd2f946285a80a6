#include "platform/file_lock.h"

#include <windows.h>

#include <cerrno>
#include <system_error>

#include "platform/files.h"

namespace velkor::platform {

struct FileLock::Handle {
  HANDLE file = INVALID_HANDLE_VALUE;
  bool locked = false;
  ~Handle() {
    if (locked) {
      OVERLAPPED whole{};
      ::UnlockFileEx(file, 0, 1, 0, &whole);
    }
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  }
};

namespace {

[[noreturn]] void throw_error(DWORD error) {
  throw FileError(std::system_category().message(static_cast<int>(error)),
                  error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT : EIO);
}

// The file itself (a link or a junction is opened as such, and refused), shared with every other open so
// that a lock file can be removed while it is open.
std::unique_ptr<FileLock::Handle> open_regular(const std::filesystem::path& path, DWORD disposition) {
  auto handle = std::make_unique<FileLock::Handle>();
  handle->file =
      ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle->file == INVALID_HANDLE_VALUE) throw_error(::GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle->file, &info)) throw_error(::GetLastError());
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
      ::GetFileType(handle->file) != FILE_TYPE_DISK) {
    throw_error(ERROR_INVALID_PARAMETER);
  }
  return handle;
}

// Locks the first byte (a range may lie beyond the end, so an empty file locks too); false when another
// open holds it and `wait` is off.
bool lock(FileLock::Handle& handle, bool wait) {
  OVERLAPPED whole{};
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (::LockFileEx(handle.file, flags, 0, 1, 0, &whole)) {
    handle.locked = true;
    return true;
  }
  const DWORD error = ::GetLastError();
  if (!wait && (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)) return false;
  throw_error(error);
}

}  // namespace

FileLock FileLock::acquire(const std::filesystem::path& path) {
  std::unique_ptr<Handle> handle = open_regular(path, OPEN_ALWAYS);
  lock(*handle, true);
  return FileLock(std::move(handle));
}

std::optional<FileLock> FileLock::try_acquire(const std::filesystem::path& path) {
  std::unique_ptr<Handle> handle = open_regular(path, OPEN_ALWAYS);
  if (!lock(*handle, false)) return std::nullopt;
  return FileLock(std::move(handle));
}

bool FileLock::is_held(const std::filesystem::path& path) noexcept {
  try {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = ::GetLastError();
      return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }
    std::unique_ptr<Handle> handle = open_regular(path, OPEN_EXISTING);
    return !lock(*handle, false);  // a lock taken here goes with the handle
  } catch (...) {
    return true;
  }
}

FileLock::FileLock(std::unique_ptr<Handle> handle) noexcept : handle_(std::move(handle)) {}
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;
FileLock::~FileLock() { release(); }

void FileLock::release() noexcept { handle_.reset(); }

}  // namespace velkor::platform
