#pragma once
// Pruning the build cache by age: old Gradle logs and left-behind build workspaces. The shared Gradle user
// home is never touched.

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

/// Prunes the cache's `logs` (VELKOR_BUILD_LOG_TTL_DAYS, default 14), then `build-work`
/// (VELKOR_BUILD_WORK_TTL_DAYS, default 2). Throws the first listing failure.
void start_build_cache_cleanup();

/// The background task started once at start-up: runs the clean-up and drops its outcome.
void build_cache_cleanup_task() noexcept;

}  // namespace velkor::build
