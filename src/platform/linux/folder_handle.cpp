#include "platform/folder_handle.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/file_steps.h"
#include "platform/linux/fd_io.h"
#include "platform/linux/unique_fd.h"
#include "platform/system_error.h"

namespace velkor::platform {

namespace fs = std::filesystem;

struct FolderHandle::Native {
  UniqueFd fd;
};

namespace {

[[noreturn]] void throw_errno(int code) { throw FileError(system_error_text(code), code); }

std::string component(std::string_view name) { return std::string(name); }

// openat2 answers ENOSYS on kernels before 5.6 (and EPERM under some seccomp filters): then every step
// refuses links instead of following the ones that stay below.
std::atomic<bool> g_no_openat2{false};

// Opens the folder `name` below `parent`, a link followed only while it stays below `parent`.
int open_child_folder(int parent, const std::string& name) {
  if (!g_no_openat2.load(std::memory_order_relaxed)) {
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_XDEV;
    for (;;) {
      const long fd = ::syscall(SYS_openat2, parent, name.c_str(), &how, sizeof how);
      if (fd >= 0) return static_cast<int>(fd);
      const int code = errno;
      if (code == EINTR || code == EAGAIN) continue;
      if (code == ENOSYS || code == EPERM) {
        g_no_openat2.store(true, std::memory_order_relaxed);
        break;
      }
      // EXDEV: the path would leave `parent` (or cross onto another file system through a link).
      errno = code == EXDEV ? ELOOP : code;
      return -1;
    }
  }
  int fd;
  do {
    fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == ENOTDIR) {
    // O_NOFOLLOW with O_DIRECTORY answers ENOTDIR for a link: say which it was.
    struct stat st {};
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
      errno = ELOOP;
    else
      errno = ENOTDIR;
  }
  return fd;
}

}  // namespace

FolderHandle::FolderHandle(fs::path path, std::unique_ptr<Native> native)
    : path_(std::move(path)), native_(std::move(native)) {}
FolderHandle::FolderHandle(FolderHandle&&) noexcept = default;
FolderHandle& FolderHandle::operator=(FolderHandle&&) noexcept = default;
FolderHandle::~FolderHandle() = default;

FolderHandle FolderHandle::open_root(const fs::path& root) {
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw_errno(errno);
  auto native = std::make_unique<Native>();
  native->fd = UniqueFd(fd);
  return FolderHandle(root, std::move(native));
}

FolderHandle FolderHandle::open_folder(std::string_view relative, bool create) const {
  // One component at a time from this folder: each handle is the folder that was checked, and the next
  // step starts from it, never from a name.
  UniqueFd current(::fcntl(native_->fd.get(), F_DUPFD_CLOEXEC, 0));
  if (!current) throw_errno(errno);
  fs::path at = path_;
  std::size_t start = 0;
  while (start < relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string name = component(relative.substr(start, end - start));
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") throw_errno(ELOOP);
    at /= name;
    int fd = open_child_folder(current.get(), name);
    if (fd < 0 && errno == ENOENT && create) {
      before_file_step(FileStep::CreateFolder, at);
      if (::mkdirat(current.get(), name.c_str(), 0777) != 0 && errno != EEXIST) throw_errno(errno);
      fd = open_child_folder(current.get(), name);
    }
    if (fd < 0) throw_errno(errno);
    current = UniqueFd(fd);
  }
  auto native = std::make_unique<Native>();
  native->fd = std::move(current);
  return FolderHandle(std::move(at), std::move(native));
}

fs::path FolderHandle::stable_path(std::string_view name) const {
  static const bool have_proc = [] {
    struct stat st {};
    return ::stat("/proc/self/fd", &st) == 0 && S_ISDIR(st.st_mode);
  }();
  if (!have_proc) return path_ / component(name);
  return fs::path("/proc/self/fd") / std::to_string(native_->fd.get()) / component(name);
}

EntryKind FolderHandle::kind(std::string_view name) const noexcept {
  struct stat st {};
  if (::fstatat(native_->fd.get(), component(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::None;
  if (S_ISREG(st.st_mode)) return EntryKind::File;
  if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
  if (S_ISLNK(st.st_mode)) return EntryKind::Link;
  return EntryKind::Other;
}

std::optional<FileIdentity> FolderHandle::identity(std::string_view name) const noexcept {
  struct stat st {};
  if (::fstatat(native_->fd.get(), component(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<std::string> FolderHandle::read_regular_file(std::string_view name) const {
  const std::string n = component(name);
  int fd;
  do {
    fd = ::openat(native_->fd.get(), n.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR || errno == ENXIO) return std::nullopt;
    throw_errno(errno);
  }
  UniqueFd file(fd);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) throw_errno(errno);
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  // Exactly the file's size is allocated: the answer keeps each string as read, so room beyond the bytes
  // would stay held for every file (an open of many small files held gigabytes of it). The end is probed
  // into a buffer of its own, and only a file that grew meanwhile makes the string grow.
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t have = 0;
  char probe[4096];
  for (;;) {
    const bool room = have < bytes.size();
    const ssize_t got =
        room ? ::read(file.get(), bytes.data() + have, bytes.size() - have) : ::read(file.get(), probe, sizeof probe);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno);
    }
    if (got == 0) break;
    if (!room) bytes.append(probe, static_cast<std::size_t>(got));
    have += static_cast<std::size_t>(got);
  }
  bytes.resize(have);
  if (bytes.capacity() > have + have / 8 + 64) bytes.shrink_to_fit();  // shrank or grew meanwhile
  return bytes;
}

namespace {

FileStamp stamp_of(const struct stat& st) {
  constexpr std::int64_t kNanos = 1'000'000'000;
  return FileStamp{{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)},
                   static_cast<std::uint64_t>(st.st_size),
                   static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNanos + st.st_mtim.tv_nsec,
                   static_cast<std::int64_t>(st.st_ctim.tv_sec) * kNanos + st.st_ctim.tv_nsec};
}

}  // namespace

std::optional<FileStamp> FolderHandle::stamp(std::string_view name) const noexcept {
  struct stat st {};
  if (::fstatat(native_->fd.get(), component(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return stamp_of(st);
}

std::optional<FolderHandle::StampedBytes> FolderHandle::read_stamped(std::string_view name) const {
  const std::optional<FileStamp> before = stamp(name);
  if (!before) return std::nullopt;
  std::optional<std::string> bytes = read_regular_file(name);
  if (!bytes) return std::nullopt;
  const std::optional<FileStamp> after = stamp(name);
  StampedBytes read{std::move(*bytes), after.value_or(*before), after == before};
  // A file whose length is not what was read changed meanwhile too.
  read.steady = read.steady && read.stamp.size == read.bytes.size();
  return read;
}

bool FolderHandle::holds_exactly(std::string_view name, std::string_view bytes) const noexcept {
  try {
    const std::string n = component(name);
    int fd;
    do {
      fd = ::openat(native_->fd.get(), n.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    UniqueFd file(fd);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (static_cast<std::uint64_t>(st.st_size) != bytes.size()) return false;
    // Compared a slice at a time through one small buffer: the file's bytes are never held whole.
    char buffer[64 * 1024];
    std::size_t at = 0;
    for (;;) {
      const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
      if (got < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (got == 0) return at == bytes.size();
      const auto n_got = static_cast<std::size_t>(got);
      if (n_got > bytes.size() - at || std::memcmp(buffer, bytes.data() + at, n_got) != 0) return false;
      at += n_got;
    }
  } catch (...) {
    return false;
  }
}

bool FolderHandle::is_executable_file(std::string_view name) const noexcept {
  const std::string n = component(name);
  struct stat st {};
  if (::fstatat(native_->fd.get(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR) != 0;
}

void FolderHandle::write_new_file(std::string_view name, std::string_view bytes, bool executable) const {
  const std::string n = component(name);
  const fs::path at = path_ / n;
  before_file_step(FileStep::CreateFile, at);
  int fd;
  do {
    fd = ::openat(native_->fd.get(), n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  executable ? 0777 : 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw_errno(errno);
  UniqueFd file(fd);
  before_file_step(FileStep::WriteFile, at);
  int code = write_all(file.get(), bytes) ? 0 : errno;
  if (::close(file.release()) != 0 && code == 0) code = errno;
  if (code != 0) {
    ::unlinkat(native_->fd.get(), n.c_str(), 0);
    throw_errno(code);
  }
}

void FolderHandle::move_replacing(std::string_view name, const FolderHandle& to, std::string_view to_name) const {
  const std::string from = component(name);
  const std::string target = component(to_name);
  before_file_step(FileStep::Move, to.path_ / target);
  if (::renameat(native_->fd.get(), from.c_str(), to.native_->fd.get(), target.c_str()) != 0) throw_errno(errno);
}

void FolderHandle::remove_file(std::string_view name) const {
  const std::string n = component(name);
  before_file_step(FileStep::RemoveFile, path_ / n);
  if (::unlinkat(native_->fd.get(), n.c_str(), 0) != 0) throw_errno(errno);
}

bool FolderHandle::remove_empty_folder(std::string_view name) const noexcept {
  const std::string n = component(name);
  try {
    before_file_step(FileStep::RemoveFolder, path_ / n);
  } catch (...) {
    return false;
  }
  return ::unlinkat(native_->fd.get(), n.c_str(), AT_REMOVEDIR) == 0;
}

void FolderHandle::flush() const {
  before_file_step(FileStep::FlushFileSystem, path_);
  if (::syncfs(native_->fd.get()) != 0) throw_errno(errno);
}

std::size_t name_length(std::string_view utf8_name) noexcept { return utf8_name.size(); }

bool folds_case(const fs::path& folder, std::string_view probe) noexcept {
  std::string upper(probe);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (upper == probe) return false;
  const auto own = file_identity(folder / std::string(probe));
  return own && own == file_identity(folder / upper);
}

NameLimits FolderHandle::name_limits() const noexcept {
  NameLimits limits;
  const long name_max = ::fpathconf(native_->fd.get(), _PC_NAME_MAX);
  if (name_max > 0) limits.name_bytes = static_cast<std::size_t>(name_max);
  limits.path_bytes = PATH_MAX;
  return limits;
}

}  // namespace velkor::platform
