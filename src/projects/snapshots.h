#pragma once
// Choosing which snapshot files a listing answers, without holding them: each file is checked in full as a
// snapshot record, but its texts (the mod's file contents above all) are read and dropped, so the memory of
// a listing is one file at a time whatever the number of snapshots.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "records/project_records.h"

namespace velkor::projects {

/// How many snapshots a listing shows, and so how many a project keeps: older ones could never be chosen.
inline constexpr std::size_t kMaxListedSnapshots = 240;

/// How many bytes of snapshot files a project keeps: each snapshot holds the whole mod, so a large mod reaches
/// this long before the count. The newest snapshot stays whatever its size.
inline constexpr std::uint64_t kMaxSnapshotBytes = std::uint64_t{256} << 20;

struct ListedSnapshot {
  std::filesystem::path file;
  std::size_t size = 0;                            // the file's length when it was checked
  records::DesktopProjectSnapshotSummary summary;  // what it held then, its mod left out
};

/// The snapshot files of the project folder that read as snapshots, newest `createdAt` first (equal times in
/// the order the folder listing gave), at most `limit`. Files that are no regular ".json" file, lead out of
/// the project, are not UTF-8 or do not read as a snapshot are left out. A missing snapshot folder gives
/// none; one that cannot be listed throws Failure with the system's text.
std::vector<ListedSnapshot> newest_snapshot_files(const std::filesystem::path& project_folder, std::size_t limit);

/// Removes the oldest (by `createdAt`) snapshot files of the project folder until at most `keep` of them remain
/// and their sizes add up to at most `max_bytes`, but never the file named `spare` (the one just written,
/// whatever the clock said) nor, without it, the newest. Only files that read as a snapshot's beginning count;
/// the rest are left alone. Reads only the head of each file, unless its `createdAt` is not there. Files are
/// removed through the folder's handle, never through a link. Never fails.
void prune_snapshots(const std::filesystem::path& project_folder, std::size_t keep, std::uint64_t max_bytes,
                     std::string_view spare) noexcept;

}  // namespace velkor::projects
