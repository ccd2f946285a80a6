#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <system_error>
#include <vector>

#include "platform/file_steps.h"

namespace velkor::platform {

namespace {

constexpr std::wstring_view kReplaceMarker = L".tmp-";
constexpr std::size_t kReplaceSuffixLength = 12;

int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    default:
      return EIO;
  }
}

// The system's own text for the last Win32 error.
[[noreturn]] void throw_last_error(DWORD error = ::GetLastError()) {
  throw FileError(std::system_category().message(static_cast<int>(error)), errno_of(error));
}

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { close(); }
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE; }
  bool close() {
    if (h_ == INVALID_HANDLE_VALUE) return true;
    const bool ok = ::CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

std::wstring random_suffix() {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  static constexpr wchar_t kDigits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
  std::wstring suffix;
  for (std::size_t i = 0; i < kReplaceSuffixLength; ++i) suffix.push_back(kDigits[engine() % 36]);
  return suffix;
}

bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// Creates a file that must not exist yet; CREATE_NEW never opens an existing name or follows a link there.
HANDLE create_new(const std::filesystem::path& path) {
  return ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Writes, optionally flushes and closes a file just created; on failure deletes it and throws.
void finish_new_file(Handle& file, const std::filesystem::path& path, std::string_view bytes, Flush flush) {
  DWORD error = 0;
  before_file_step(FileStep::WriteFile, path);
  if (!write_all(file.get(), bytes)) error = ::GetLastError();
  if (error == 0 && flush == Flush::Now) {
    before_file_step(FileStep::FlushFile, path);
    if (!::FlushFileBuffers(file.get())) error = ::GetLastError();
  }
  if (!file.close() && error == 0) error = ::GetLastError();
  if (error != 0) {
    ::DeleteFileW(path.c_str());
    throw_last_error(error);
  }
}

bool is_replace_leftover(std::wstring_view name, std::wstring_view target_name) {
  const std::size_t expected = 1 + target_name.size() + kReplaceMarker.size() + kReplaceSuffixLength;
  if (name.size() != expected || name[0] != L'.' || name.substr(1, target_name.size()) != target_name) return false;
  if (name.substr(1 + target_name.size(), kReplaceMarker.size()) != kReplaceMarker) return false;
  for (const wchar_t c : name.substr(expected - kReplaceSuffixLength)) {
    if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z'))) return false;
  }
  return true;
}

}  // namespace

std::string read_file(const std::filesystem::path& path) {
  Handle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw_last_error();
  std::string content;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) throw_last_error();
    if (got == 0) break;
    content.append(buffer, got);
  }
  return content;
}

std::string read_regular_file(const std::filesystem::path& path, std::uint64_t limit) {
  // The name itself is opened: a link (a symbolic link or a junction) is not followed, and a folder opens too, to
  // be told apart. A reparse point of another kind (a deduplicated or cloud file) is the file: opened again whole.
  const auto open = [&](DWORD flags) {
    return ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  };
  const auto read_all = [&](HANDLE file) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size)) throw_last_error();
    if (static_cast<std::uint64_t>(size.QuadPart) > limit) throw not_a_regular_file(path, EFBIG, limit);
    std::string content;
    content.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[65536];
    for (;;) {
      // One byte past the bound tells a file that grew beyond it meanwhile.
      const std::uint64_t room = limit - std::min<std::uint64_t>(limit, content.size()) + 1;
      DWORD got = 0;
      if (!::ReadFile(file, buffer, static_cast<DWORD>(std::min<std::uint64_t>(sizeof buffer, room)), &got, nullptr)) {
        throw_last_error();
      }
      if (got == 0) break;
      content.append(buffer, got);
      if (content.size() > limit) throw not_a_regular_file(path, EFBIG, limit);
    }
    return content;
  };
  const Handle named(open(FILE_FLAG_OPEN_REPARSE_POINT));
  if (!named) throw_last_error();
  // A device name (NUL, CON) opens the device, and a pipe's name the pipe: neither is a file on a disk.
  if (::GetFileType(named.get()) != FILE_TYPE_DISK) throw not_a_regular_file(path, EINVAL, limit);
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(named.get(), FileAttributeTagInfo, &tag, sizeof tag)) throw_last_error();
  if ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    throw not_a_regular_file(path, EISDIR, limit);
  }
  if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return read_all(named.get());
  if (IsReparseTagNameSurrogate(tag.ReparseTag)) throw not_a_regular_file(path, ELOOP, limit);
  const Handle whole(open(0));
  if (!whole) throw_last_error();
  return read_all(whole.get());
}

void replace_file(const std::filesystem::path& target, std::string_view bytes, unsigned) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : L".";
  std::filesystem::path temp;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 16 && created == INVALID_HANDLE_VALUE; ++attempt) {
    temp = folder / (L"." + target.filename().wstring() + std::wstring(kReplaceMarker) + random_suffix());
    before_file_step(FileStep::CreateFile, temp);
    created = create_new(temp);
    if (created == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) throw_last_error();
  }
  if (created == INVALID_HANDLE_VALUE) throw_last_error(ERROR_FILE_EXISTS);
  Handle file(created);
  finish_new_file(file, temp, bytes, Flush::Now);
  try {
    move_replacing(temp, target);
  } catch (...) {
    ::DeleteFileW(temp.c_str());  // the target stays as it was, and no temporary remains
    throw;
  }
}

void remove_replace_leftovers(const std::filesystem::path& target) noexcept {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : L".";
  const std::wstring target_name = target.filename().wstring();
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((folder / L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    if (!is_replace_leftover(found.cFileName, target_name)) continue;
    const std::filesystem::path leftover = folder / found.cFileName;
    try {
      before_file_step(FileStep::RemoveFile, leftover);
    } catch (...) {
      break;
    }
    ::DeleteFileW(leftover.c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

void write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
  before_file_step(FileStep::CreateFile, path);
  Handle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw_last_error();
  before_file_step(FileStep::WriteFile, path);
  if (!write_all(file.get(), bytes)) throw_last_error();
  if (!file.close()) throw_last_error();
}

bool create_new_file(const std::filesystem::path& path, std::string_view bytes) {
  before_file_step(FileStep::CreateFile, path);
  Handle file(create_new(path));
  if (!file) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return false;
    throw_last_error(error);
  }
  before_file_step(FileStep::WriteFile, path);
  if (!write_all(file.get(), bytes)) throw_last_error();
  if (!file.close()) throw_last_error();
  return true;
}

void write_new_file(const std::filesystem::path& path, std::string_view bytes, Flush flush) {
  NewFile file(path);
  file.write(bytes);
  file.finish(flush);
}

NewFile::NewFile(const std::filesystem::path& path) : path_(path) {
  before_file_step(FileStep::CreateFile, path_);
  const HANDLE created = create_new(path_);
  if (created == INVALID_HANDLE_VALUE) throw_last_error();
  handle_ = reinterpret_cast<std::intptr_t>(created);
}

NewFile::~NewFile() {
  if (!open_) return;
  ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  ::DeleteFileW(path_.c_str());
}

void NewFile::fail(unsigned long code) {
  ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  ::DeleteFileW(path_.c_str());
  open_ = false;
  throw_last_error(static_cast<DWORD>(code));
}

void NewFile::write(std::string_view bytes) {
  if (!wrote_) {
    before_file_step(FileStep::WriteFile, path_);
    wrote_ = true;
  }
  if (!write_all(reinterpret_cast<HANDLE>(handle_), bytes)) fail(::GetLastError());
}

void NewFile::finish(Flush flush) {
  if (!wrote_) write({});
  if (flush == Flush::Now) {
    before_file_step(FileStep::FlushFile, path_);
    if (!::FlushFileBuffers(reinterpret_cast<HANDLE>(handle_))) fail(::GetLastError());
  }
  open_ = false;
  if (!::CloseHandle(reinterpret_cast<HANDLE>(handle_))) {
    const DWORD error = ::GetLastError();
    ::DeleteFileW(path_.c_str());
    throw_last_error(error);
  }
}

// A whole-volume flush needs administrator rights on Windows; the moves that publish a batch are made with
// MOVEFILE_WRITE_THROUGH instead.
void flush_file_system(const std::filesystem::path& path) { before_file_step(FileStep::FlushFileSystem, path); }

// NTFS journals its folder entries itself; a write-through move is durable when it returns.
void flush_folder(const std::filesystem::path&) noexcept {}

namespace {

// A rename with POSIX semantics (Windows 10 1607 and later, NTFS): the target is replaced even while a reader
// has it open with delete sharing, which MoveFileExW refuses with "access denied". False where the system
// or the file system does not offer it.
bool posix_rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  Handle file(::CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                            nullptr));
  if (!file) return false;
  const std::wstring& name = to.native();
  std::vector<unsigned char> storage(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(storage.data());
  info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::copy(name.begin(), name.end(), info->FileName);
  // FileRenameInfoEx (22): MinGW's headers declare it only for a later _WIN32_WINNT than the oldest Windows 10.
  constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  return ::SetFileInformationByHandle(file.get(), kFileRenameInfoEx, info, static_cast<DWORD>(storage.size())) != 0;
}

}  // namespace

void move_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  before_file_step(FileStep::Move, to);
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
  const DWORD error = ::GetLastError();
  if (error == ERROR_ACCESS_DENIED && posix_rename_replacing(from, to)) return;
  throw_last_error(error);
}

bool move_if_absent(const std::filesystem::path& from, const std::filesystem::path& to) {
  before_file_step(FileStep::Move, to);
  // Without MOVEFILE_REPLACE_EXISTING the move refuses any existing name.
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  const DWORD error = ::GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
  throw_last_error(error);
}

void remove_file(const std::filesystem::path& path) {
  before_file_step(FileStep::RemoveFile, path);
  if (!::DeleteFileW(path.c_str())) throw_last_error();
}

void remove_empty_folder(const std::filesystem::path& folder) {
  before_file_step(FileStep::RemoveFolder, folder);
  if (!::RemoveDirectoryW(folder.c_str())) throw_last_error();
}

void create_folders(const std::filesystem::path& folder) {
  before_file_step(FileStep::CreateFolder, folder);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw FileError(ec.message(), ec.value());
}

bool metadata_readable(const std::filesystem::path& path) noexcept {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::status(path, ec)) && !ec;
}

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) noexcept {
  Handle file(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) noexcept {
  Handle file(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandle(file.get(), &info) ||
      !::GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic)) {
    return std::nullopt;
  }
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) return std::nullopt;
  return FileStamp{
      {info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow},
      (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
      basic.LastWriteTime.QuadPart,
      basic.ChangeTime.QuadPart};
}

std::int64_t file_clock_now() noexcept {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

std::int64_t file_clock_ticks_per_second() noexcept { return 10'000'000; }

}  // namespace velkor::platform
