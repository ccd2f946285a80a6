#include "platform/file_times.h"

#include <windows.h>

#include <chrono>

#include "platform/windows/wide.h"

namespace velkor::platform {

std::optional<std::filesystem::file_time_type> own_last_write_time(const std::filesystem::path& path) {
  // The entry itself: a reparse point (link, junction) is opened as it is, not followed.
  windows::UniqueHandle file(
      ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return std::nullopt;
  FILETIME written{};
  if (!::GetFileTime(file.get(), nullptr, nullptr, &written)) return std::nullopt;
  // FILETIME counts 100 ns steps since 1601-01-01; the system clock counts from 1970-01-01.
  const std::int64_t ticks = (static_cast<std::int64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000LL;
  const std::chrono::sys_time<std::chrono::nanoseconds> since_epoch(
      std::chrono::nanoseconds((ticks - kTicksFrom1601To1970) * 100));
  return std::filesystem::file_time_type::clock::from_sys(since_epoch);
}

}  // namespace velkor::platform
