#include "build/cache_cleanup.h"

#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "core/paths.h"
#include "core/runtime_config.h"
#include "platform/file_times.h"
#include "platform/work_area.h"

namespace velkor::build {
namespace fs = std::filesystem;

fs::file_time_type expiry_cutoff(std::uint64_t days, fs::file_time_type now) {
  using Clock = fs::file_time_type::clock;
  constexpr std::uint64_t kSecondsPerDay = 86400;
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t seconds = days > max / kSecondsPerDay ? max : days * kSecondsPerDay;
  // The Unix epoch on the file clock.
  const fs::file_time_type epoch = std::chrono::time_point_cast<fs::file_time_type::duration>(
      Clock::from_sys(std::chrono::sys_time<std::chrono::seconds>(std::chrono::seconds(0))));
  const auto since_epoch = std::chrono::duration_cast<std::chrono::seconds>(now - epoch);
  if (since_epoch.count() <= 0 || seconds >= static_cast<std::uint64_t>(since_epoch.count())) return epoch;
  return now - std::chrono::seconds(static_cast<std::int64_t>(seconds));
}

void prune_expired_entries(const fs::path& folder, std::uint64_t days) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return;
  const fs::file_time_type cutoff = expiry_cutoff(days, fs::file_time_type::clock::now());
  fs::directory_iterator entries(folder);  // throws when the folder cannot be listed
  for (const fs::directory_entry& entry : entries) {
    std::error_code entry_error;
    const fs::file_status status = entry.symlink_status(entry_error);
    if (entry_error) continue;
    const std::optional<fs::file_time_type> written = platform::own_last_write_time(entry.path());
    if (!written) continue;
    if (!(*written < cutoff)) continue;
    std::error_code remove_error;
    if (fs::is_directory(status)) {
      fs::remove_all(entry.path(), remove_error);
    } else {
      fs::remove(entry.path(), remove_error);
    }
  }
}

void prune_build_work(const fs::path& folder, std::uint64_t days, WorkspaceSweep sweep) {
  std::vector<fs::path> unclaimed;
  {
    // The folder's lock is held only while the claims are read, never while anything is removed.
    const std::optional<platform::WorkArea> area = platform::WorkArea::existing(folder);
    if (!area) return;
    unclaimed = area->leftovers("");
  }
  const fs::file_time_type cutoff = expiry_cutoff(days, fs::file_time_type::clock::now());
  for (const fs::path& entry : unclaimed) {
    if (sweep == WorkspaceSweep::Expired) {
      std::optional<fs::file_time_type> written = platform::own_last_write_time(entry);
      if (!written) written = platform::own_last_write_time(platform::claim_file(entry));
      if (!written || !(*written < cutoff)) continue;
    }
    platform::remove_leftover(entry);
  }
}

namespace {

fs::path build_work_folder() { return core::build_cache_dir() / "build-work"; }

std::uint64_t work_days() { return core::read_env_integer("VELKOR_BUILD_WORK_TTL_DAYS", 2); }

}  // namespace

void start_build_cache_cleanup() {
  const std::uint64_t log_days = core::read_env_integer("VELKOR_BUILD_LOG_TTL_DAYS", 14);
  prune_expired_entries(core::build_cache_dir() / "logs", log_days);
  prune_build_work(build_work_folder(), work_days(), WorkspaceSweep::Expired);
}

void build_cache_cleanup_task() noexcept {
  try {
    start_build_cache_cleanup();
  } catch (...) {
  }
}

void build_cache_cleanup_at_start() noexcept {
  try {
    prune_build_work(build_work_folder(), work_days(), WorkspaceSweep::All);
  } catch (...) {
  }
  build_cache_cleanup_task();
}

}  // namespace velkor::build
