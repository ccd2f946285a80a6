#pragma once
// A save as one step as the user sees it. Before the first file changes, the save's snapshot (which holds the
// whole new mod) is on disk, and a journal naming it, with the new manifest and the files to remove, is on
// disk beside the manifest. A save that stops anywhere after that is finished by the next save or open of the
// folder: rolled forward from the snapshot, or, where that cannot be read, back to the manifest before it.

#include <filesystem>
#include <string>
#include <vector>

#include "records/project_records.h"

namespace velkor::projects {

class StagedModFiles;

/// Writes the files of `m.mod` into `folder` after removing `stale` (normalised paths the new list no longer
/// names), then the manifest `m`. Throws Failure with the refusal or system text.
void apply_saved_mod(const std::filesystem::path& folder, const records::DesktopLocalProjectManifest& m,
                     const std::vector<std::string>& stale);
/// The same with the files of `m.mod` already staged (StagedModFiles made with `stale` as removable).
void apply_saved_mod(const std::filesystem::path& folder, const records::DesktopLocalProjectManifest& m,
                     const std::vector<std::string>& stale, StagedModFiles& staged);

/// Notes the save of `m` whose mod the snapshot `snapshot_id` holds (none when empty: a stopped save then
/// goes back), durably. Throws Failure.
void write_save_journal(const std::filesystem::path& folder, const std::string& snapshot_id,
                        const records::DesktopLocalProjectManifest& m, const std::vector<std::string>& stale);

/// Removes the journal. Never fails.
void clear_save_journal(const std::filesystem::path& folder) noexcept;

/// Puts the folder back to the manifest on disk: its mod's files written again and the files of `newer`
/// (a list the stopped save meant to write) that it does not name removed. Throws Failure.
void roll_back_to_manifest(const std::filesystem::path& folder, const std::vector<std::string>& newer);

/// Finishes a save that stopped midway, when a journal is there: forward from its snapshot, or back to the
/// manifest when the snapshot does not read; then removes the journal. Throws Failure when neither works
/// (the journal then stays for the next try).
void finish_interrupted_save(const std::filesystem::path& folder);

}  // namespace velkor::projects
