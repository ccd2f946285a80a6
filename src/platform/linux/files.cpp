#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/file_steps.h"
#include "platform/linux/fd_io.h"
#include "platform/linux/unique_fd.h"
#include "platform/system_error.h"

namespace velkor::platform {

namespace {

constexpr std::string_view kReplaceMarker = ".tmp-";
constexpr std::size_t kReplaceSuffixLength = kRandomSuffixLength;

[[noreturn]] void throw_errno(int code) { throw FileError(system_error_text(code), code); }

void write_and_close(std::FILE* file, std::string_view bytes) {
  const bool wrote = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int write_error = errno;
  const bool closed = std::fclose(file) == 0;
  if (!wrote) throw_errno(write_error != 0 ? write_error : EIO);
  if (!closed) throw_errno(errno != 0 ? errno : EIO);
}

// Writes, optionally flushes and closes a file just created; on failure removes it and throws.
void finish_new_file(int fd, const std::filesystem::path& path, std::string_view bytes, Flush flush) {
  int code = 0;
  before_file_step(FileStep::WriteFile, path);
  if (!write_all(fd, bytes)) code = errno;
  if (code == 0 && flush == Flush::Now) {
    before_file_step(FileStep::FlushFile, path);
    if (::fsync(fd) != 0) code = errno;
  }
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code != 0) {
    ::unlink(path.c_str());
    throw_errno(code);
  }
}

bool is_replace_leftover(std::string_view name, std::string_view target_name) {
  // "." + target name + ".tmp-" + 12 letters or digits.
  const std::size_t expected = 1 + target_name.size() + kReplaceMarker.size() + kReplaceSuffixLength;
  if (name.size() != expected || name[0] != '.' || name.substr(1, target_name.size()) != target_name) return false;
  if (name.substr(1 + target_name.size(), kReplaceMarker.size()) != kReplaceMarker) return false;
  for (const char c : name.substr(expected - kReplaceSuffixLength)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

}  // namespace

void write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
  before_file_step(FileStep::CreateFile, path);
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw_errno(errno != 0 ? errno : EIO);
  before_file_step(FileStep::WriteFile, path);
  write_and_close(file, bytes);
}

bool create_new_file(const std::filesystem::path& path, std::string_view bytes) {
  // "x" opens with O_CREAT|O_EXCL, which fails on any existing name and never follows a link.
  before_file_step(FileStep::CreateFile, path);
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (file == nullptr) {
    if (errno == EEXIST) return false;
    throw_errno(errno != 0 ? errno : EIO);
  }
  before_file_step(FileStep::WriteFile, path);
  write_and_close(file, bytes);
  return true;
}

void write_new_file(const std::filesystem::path& path, std::string_view bytes, Flush flush) {
  NewFile file(path);
  file.write(bytes);
  file.finish(flush);
}

NewFile::NewFile(const std::filesystem::path& path) : path_(path) {
  before_file_step(FileStep::CreateFile, path_);
  handle_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (handle_ < 0) throw_errno(errno);
}

NewFile::~NewFile() {
  if (!open_) return;
  ::close(static_cast<int>(handle_));
  ::unlink(path_.c_str());
}

void NewFile::fail(unsigned long code) {
  ::close(static_cast<int>(handle_));
  ::unlink(path_.c_str());
  open_ = false;
  throw_errno(static_cast<int>(code));
}

void NewFile::write(std::string_view bytes) {
  if (!wrote_) {
    before_file_step(FileStep::WriteFile, path_);
    wrote_ = true;
  }
  if (!write_all(static_cast<int>(handle_), bytes)) fail(static_cast<unsigned long>(errno));
}

void NewFile::finish(Flush flush) {
  if (!wrote_) write({});
  if (flush == Flush::Now) {
    before_file_step(FileStep::FlushFile, path_);
    if (::fsync(static_cast<int>(handle_)) != 0) fail(static_cast<unsigned long>(errno));
  }
  open_ = false;
  if (::close(static_cast<int>(handle_)) != 0) {
    const int code = errno;
    ::unlink(path_.c_str());
    throw_errno(code);
  }
}

void flush_file_system(const std::filesystem::path& path) {
  before_file_step(FileStep::FlushFileSystem, path);
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) throw_errno(errno);
  if (::syncfs(fd.get()) != 0) throw_errno(errno);
}

void flush_folder(const std::filesystem::path& folder) noexcept {
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) ::fsync(fd.get());
}

void move_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  before_file_step(FileStep::Move, to);
  if (::rename(from.c_str(), to.c_str()) != 0) throw_errno(errno);
}

bool move_if_absent(const std::filesystem::path& from, const std::filesystem::path& to) {
  before_file_step(FileStep::Move, to);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS) throw_errno(errno);
  // A file system without the no-replace rename: a hard link is created only under a free name too.
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return false;
    throw_errno(errno);
  }
  ::unlink(from.c_str());
  return true;
}

std::string read_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw_errno(errno);
  std::string content;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    content.reserve(static_cast<std::size_t>(info.st_size));
  }
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      throw_errno(code);
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return content;
}

std::string read_regular_file(const std::filesystem::path& path, std::uint64_t limit) {
  // O_NONBLOCK: opening a FIFO does not wait for a writer (and reading a regular file ignores the flag).
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ELOOP) throw not_a_regular_file(path, ELOOP, limit);
    if (errno == ENXIO) throw not_a_regular_file(path, EINVAL, limit);  // a socket
    throw_errno(errno);
  }
  const UniqueFd file(fd);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) throw_errno(errno);
  if (S_ISDIR(info.st_mode)) throw not_a_regular_file(path, EISDIR, limit);
  if (!S_ISREG(info.st_mode)) throw not_a_regular_file(path, EINVAL, limit);
  if (static_cast<std::uint64_t>(info.st_size) > limit) throw not_a_regular_file(path, EFBIG, limit);
  std::string content;
  content.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    // One byte past the bound tells a file that grew beyond it meanwhile.
    const std::uint64_t room = limit - std::min<std::uint64_t>(limit, content.size()) + 1;
    const ssize_t got =
        ::read(file.get(), buffer, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, room)));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno);
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
    if (content.size() > limit) throw not_a_regular_file(path, EFBIG, limit);
  }
  return content;
}

void replace_file(const std::filesystem::path& target, std::string_view bytes, unsigned mode) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::filesystem::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = folder / ("." + target.filename().string() + std::string(kReplaceMarker) + random_suffix());
    before_file_step(FileStep::CreateFile, temp);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(mode));
    if (fd < 0 && errno != EEXIST) throw_errno(errno);
  }
  if (fd < 0) throw_errno(EEXIST);
  finish_new_file(fd, temp, bytes, Flush::Now);
  before_file_step(FileStep::Move, target);
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int code = errno;
    ::unlink(temp.c_str());
    throw_errno(code);
  }
  // Make the rename itself durable; a failure here does not undo a write that already took place.
  flush_folder(folder);
}

void remove_replace_leftovers(const std::filesystem::path& target) noexcept {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const std::string target_name = target.filename().string();
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!is_replace_leftover(entry->d_name, target_name)) continue;
    const std::filesystem::path leftover = folder / entry->d_name;
    struct stat info {};
    if (::lstat(leftover.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    try {
      before_file_step(FileStep::RemoveFile, leftover);
    } catch (...) {
      break;
    }
    ::unlink(leftover.c_str());
  }
  ::closedir(dir);
}

void remove_file(const std::filesystem::path& path) {
  before_file_step(FileStep::RemoveFile, path);
  if (::unlink(path.c_str()) != 0) throw_errno(errno);
}

void remove_empty_folder(const std::filesystem::path& folder) {
  before_file_step(FileStep::RemoveFolder, folder);
  if (::rmdir(folder.c_str()) != 0) throw_errno(errno);
}

void create_folders(const std::filesystem::path& folder) {
  before_file_step(FileStep::CreateFolder, folder);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw FileError(ec.message(), ec.value());
}

bool metadata_readable(const std::filesystem::path& path) noexcept {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) noexcept {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) noexcept {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  constexpr std::int64_t kNanos = 1'000'000'000;
  return FileStamp{{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)},
                   static_cast<std::uint64_t>(info.st_size),
                   static_cast<std::int64_t>(info.st_mtim.tv_sec) * kNanos + info.st_mtim.tv_nsec,
                   static_cast<std::int64_t>(info.st_ctim.tv_sec) * kNanos + info.st_ctim.tv_nsec};
}

std::int64_t file_clock_now() noexcept {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int64_t file_clock_ticks_per_second() noexcept { return 1'000'000'000; }

}  // namespace velkor::platform
