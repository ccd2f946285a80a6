#pragma once
// Choosing which snapshot files a listing answers, without holding them: each file is checked in full as a
// snapshot record, but its texts (the mod's file contents above all) are read and dropped, so the memory of
// a listing is one file at a time whatever the number of snapshots.

#include <cstddef>
#include <filesystem>
#include <vector>

#include "records/project_records.h"

namespace velkor::projects {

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

}  // namespace velkor::projects
