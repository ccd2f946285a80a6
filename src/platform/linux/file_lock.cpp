#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/linux/unique_fd.h"
#include "platform/system_error.h"

namespace velkor::platform {

struct FileLock::Handle {
  UniqueFd fd;
};

namespace {

[[noreturn]] void throw_errno(int code) { throw FileError(system_error_text(code), code); }

// Never through a link, never waiting for a FIFO's other end.
constexpr int kOpenFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

UniqueFd open_regular(const std::filesystem::path& path, int extra_flags) {
  UniqueFd fd(::open(path.c_str(), kOpenFlags | extra_flags, 0600));
  if (!fd) throw_errno(errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) throw_errno(errno);
  if (!S_ISREG(info.st_mode)) throw_errno(EINVAL);
  return fd;
}

// The flock call, again when a signal cut it short; false when another open holds the lock (no waiting).
bool lock(int fd, bool wait) {
  for (;;) {
    if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return false;
    throw_errno(errno);
  }
}

}  // namespace

FileLock FileLock::acquire(const std::filesystem::path& path) {
  auto handle = std::make_unique<Handle>(Handle{open_regular(path, O_CREAT)});
  lock(handle->fd.get(), true);
  return FileLock(std::move(handle));
}

std::optional<FileLock> FileLock::try_acquire(const std::filesystem::path& path) {
  auto handle = std::make_unique<Handle>(Handle{open_regular(path, O_CREAT)});
  if (!lock(handle->fd.get(), false)) return std::nullopt;
  return FileLock(std::move(handle));
}

bool FileLock::is_held(const std::filesystem::path& path) noexcept {
  try {
    const UniqueFd fd(::open(path.c_str(), kOpenFlags));
    if (!fd) return errno != ENOENT;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return true;
    return !lock(fd.get(), false);  // a lock taken here goes with the descriptor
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
