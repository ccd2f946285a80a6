#include "platform/folder_handle.h"

#include <windows.h>

#include <cerrno>
#include <vector>

#include "base/path_text.h"
#include "platform/file_steps.h"

namespace velkor::platform {

namespace fs = std::filesystem;

// The handles of the root and of every folder opened on the way down, each held without delete sharing: while
// they are open no folder of the chain can be renamed, removed or replaced by a link, so the names below
// them, used for the operations, reach what was checked.
struct FolderHandle::Native {
  std::vector<HANDLE> chain;
  ~Native() {
    for (HANDLE h : chain) ::CloseHandle(h);
  }
};

namespace {

[[noreturn]] void throw_code(int code) { throw FileError(std::generic_category().message(code), code); }

[[noreturn]] void throw_last_error(DWORD error = ::GetLastError()) {
  int code = EIO;
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) code = ENOENT;
  if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) code = EACCES;
  if (error == ERROR_DIRECTORY) code = ENOTDIR;
  throw FileError(std::system_category().message(static_cast<int>(error)), code);
}

// Opens a folder without following a reparse point at its name; a reparse point (a link or a junction) is
// refused as a link.
HANDLE open_folder_at(const fs::path& path, bool follow) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  const HANDLE h = ::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw_last_error();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h, &info)) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(h);
    throw_last_error(error);
  }
  if (!follow && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    ::CloseHandle(h);
    throw_code(ELOOP);
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    ::CloseHandle(h);
    throw_code(ENOTDIR);
  }
  return h;
}

fs::path child(const fs::path& folder, std::string_view name) { return folder / base::text_path(name); }

}  // namespace

FolderHandle::FolderHandle(fs::path path, std::unique_ptr<Native> native)
    : path_(std::move(path)), native_(std::move(native)) {}
FolderHandle::FolderHandle(FolderHandle&&) noexcept = default;
FolderHandle& FolderHandle::operator=(FolderHandle&&) noexcept = default;
FolderHandle::~FolderHandle() = default;

FolderHandle FolderHandle::open_root(const fs::path& root) {
  auto native = std::make_unique<Native>();
  native->chain.push_back(open_folder_at(root, true));
  return FolderHandle(root, std::move(native));
}

FolderHandle FolderHandle::open_folder(std::string_view relative, bool create) const {
  auto native = std::make_unique<Native>();
  for (HANDLE h : native_->chain) {
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
      throw_last_error();
    }
    native->chain.push_back(copy);
  }
  fs::path at = path_;
  std::size_t start = 0;
  while (start < relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view name = relative.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") throw_code(ELOOP);
    at = child(at, name);
    const DWORD attributes = ::GetFileAttributesW(at.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES && create) {
      before_file_step(FileStep::CreateFolder, at);
      if (!::CreateDirectoryW(at.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) throw_last_error();
    }
    native->chain.push_back(open_folder_at(at, false));
  }
  return FolderHandle(std::move(at), std::move(native));
}

fs::path FolderHandle::stable_path(std::string_view name) const { return child(path_, name); }

EntryKind FolderHandle::kind(std::string_view name) const noexcept {
  const DWORD attributes = ::GetFileAttributesW(child(path_, name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::None;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::Link;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Folder;
  return EntryKind::File;
}

std::optional<FileIdentity> FolderHandle::identity(std::string_view name) const noexcept {
  return file_identity(child(path_, name));
}

std::optional<std::string> FolderHandle::read_regular_file(std::string_view name) const {
  if (kind(name) != EntryKind::File) return std::nullopt;
  return platform::read_file(child(path_, name));
}

std::optional<FileStamp> FolderHandle::stamp(std::string_view name) const noexcept {
  return file_stamp(child(path_, name));
}

std::optional<FolderHandle::StampedBytes> FolderHandle::read_stamped(std::string_view name) const {
  const std::optional<FileStamp> before = stamp(name);
  if (!before) return std::nullopt;
  std::optional<std::string> bytes = read_regular_file(name);
  if (!bytes) return std::nullopt;
  const std::optional<FileStamp> after = stamp(name);
  StampedBytes read{std::move(*bytes), after.value_or(*before), after == before};
  read.steady = read.steady && read.stamp.size == read.bytes.size();
  return read;
}

bool FolderHandle::holds_exactly(std::string_view name, std::string_view bytes) const noexcept {
  try {
    const std::optional<std::string> held = read_regular_file(name);
    return held && *held == bytes;
  } catch (...) {
    return false;
  }
}

void FolderHandle::write_new_file(std::string_view name, std::string_view bytes, bool) const {
  platform::write_new_file(child(path_, name), bytes, Flush::Later);
}

bool FolderHandle::is_executable_file(std::string_view) const noexcept { return false; }

void FolderHandle::move_replacing(std::string_view name, const FolderHandle& to, std::string_view to_name) const {
  platform::move_replacing(child(path_, name), child(to.path_, to_name));
}

void FolderHandle::remove_file(std::string_view name) const { platform::remove_file(child(path_, name)); }

bool FolderHandle::remove_empty_folder(std::string_view name) const noexcept {
  try {
    platform::remove_empty_folder(child(path_, name));
    return true;
  } catch (...) {
    return false;
  }
}

void FolderHandle::flush() const { flush_file_system(path_); }

std::size_t name_length(std::string_view utf8_name) noexcept {
  std::size_t units = 0;
  for (const char c : utf8_name) {
    const auto b = static_cast<unsigned char>(c);
    if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;  // a four-byte sequence is a surrogate pair
  }
  return units;
}

bool folds_case(const fs::path&, std::string_view) noexcept { return true; }

NameLimits FolderHandle::name_limits() const noexcept { return NameLimits{255, 32767}; }

}  // namespace velkor::platform
