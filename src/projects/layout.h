#pragma once
// The layout of a project folder: the one place that names the metadata folder and the files in it.
//
//   <root>/.velkor/project.json            the manifest
//   <root>/.velkor/sync.json               the sync state, created once
//   <root>/.velkor/snapshots/<id>.json     the snapshots
//   <root>/.velkor/.save-journal.json      a save under way, finished by the next save or open
//   <root>/.velkor/.newest-snapshot.json   which snapshot is the newest, and a digest of what it holds
//
// Paths come in two forms: file-system paths below a root, and the '/'-separated relative texts that
// ContainedFolder::contains checks.

#include <filesystem>
#include <string>
#include <string_view>

namespace velkor::projects::layout {

inline constexpr std::string_view kMetaFolder = ".velkor";
inline constexpr std::string_view kManifestFile = "project.json";
inline constexpr std::string_view kSyncFile = "sync.json";
inline constexpr std::string_view kSnapshotsFolder = "snapshots";
inline constexpr std::string_view kSnapshotExtension = ".json";
/// A save under way: the snapshot that holds its mod, its manifest without the files, and its stale files.
inline constexpr std::string_view kSaveJournalFile = ".save-journal.json";
/// The id and digest of the newest snapshot, so that a save of the same mod writes none.
inline constexpr std::string_view kNewestSnapshotFile = ".newest-snapshot.json";

/// The manifest's relative text, ".velkor/project.json".
inline std::string manifest_relative() { return std::string(kMetaFolder) + "/" + std::string(kManifestFile); }

/// The relative text of the snapshot file `file_name` (with its extension), ".velkor/snapshots/<name>".
inline std::string snapshot_relative(std::string_view file_name) {
  return std::string(kMetaFolder) + "/" + std::string(kSnapshotsFolder) + "/" + std::string(file_name);
}

/// The snapshot file name of an id, "<id>.json".
inline std::string snapshot_file_name(std::string_view id) { return std::string(id) + std::string(kSnapshotExtension); }

inline std::filesystem::path meta_folder(const std::filesystem::path& root) { return root / kMetaFolder; }
inline std::filesystem::path manifest_path(const std::filesystem::path& root) {
  return meta_folder(root) / kManifestFile;
}
inline std::filesystem::path sync_file_path(const std::filesystem::path& root) { return meta_folder(root) / kSyncFile; }
inline std::filesystem::path save_journal_path(const std::filesystem::path& root) {
  return meta_folder(root) / kSaveJournalFile;
}
inline std::filesystem::path newest_snapshot_path(const std::filesystem::path& root) {
  return meta_folder(root) / kNewestSnapshotFile;
}
inline std::filesystem::path snapshots_folder(const std::filesystem::path& root) {
  return meta_folder(root) / kSnapshotsFolder;
}

}  // namespace velkor::projects::layout
