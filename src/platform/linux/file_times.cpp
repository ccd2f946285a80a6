#include "platform/file_times.h"

#include <sys/stat.h>

#include <chrono>

namespace velkor::platform {

std::optional<std::filesystem::file_time_type> own_last_write_time(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  const auto since_epoch = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
  const std::chrono::sys_time<std::chrono::nanoseconds> written(
      std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch));
  return std::filesystem::file_time_type::clock::from_sys(written);
}

}  // namespace velkor::platform
