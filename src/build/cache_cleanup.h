#pragma once
// Pruning the build cache: old Gradle logs, and the workspaces that runs left behind (a failed run's, a
// killed program's). A workspace is claimed by its run while that runs (platform/work_area.h), in this
// program or in another running copy of it, and a claimed one is never touched. The shared Gradle user home
// is never touched either.

#include <chrono>
#include <cstdint>
#include <filesystem>

namespace velkor::build {

/// The cut-off for entries older than `days`: now minus days × 86400 s, saturating at the Unix epoch so
/// that an age limit too large for the clock removes nothing.
std::filesystem::file_time_type expiry_cutoff(std::uint64_t days, std::filesystem::file_time_type now);

/// Removes the top-level entries of `folder` whose last-write time is before the cut-off (folders with
/// their contents, links by themselves). A missing folder is success. Throws std::filesystem_error when the
/// folder cannot be listed; failures to remove an entry are ignored.
void prune_expired_entries(const std::filesystem::path& folder, std::uint64_t days);

/// Which of build-work's unclaimed entries a clean-up removes.
enum class WorkspaceSweep {
  Expired,  // those whose own last-write time is older than the work limit
  All,      // every one, whatever its age: at start-up, when no run of this program has begun
};

/// Removes build-work's entries that no run claims, as `sweep` says (ages as prune_expired_entries reads
/// them; a claim's lock file whose workspace is gone by its own time). A missing folder is success; failures
/// to remove are ignored.
void prune_build_work(const std::filesystem::path& folder, std::uint64_t days, WorkspaceSweep sweep);

/// Prunes the cache's `logs` (VELKOR_BUILD_LOG_TTL_DAYS, default 14), then `build-work`
/// (VELKOR_BUILD_WORK_TTL_DAYS, default 2). Throws the logs' listing failure.
void start_build_cache_cleanup();

/// The clean-up after each run, still in its hold of the build slot: runs the clean-up and drops its outcome.
void build_cache_cleanup_task() noexcept;

/// The clean-up once at start-up, in the background: every workspace that no run claims goes, then the
/// clean-up by age runs. Drops its outcome.
void build_cache_cleanup_at_start() noexcept;

}  // namespace velkor::build
