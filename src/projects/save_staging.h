#pragma once
// Everything a save puts on disk before a file of the project changes. The mod's files are checked and staged on
// the saving task's own thread while the manifest and the save's restore point are staged beside them on the
// task pool's workers (core/task_pool.h): each writes under temporary names of its own, so the three never meet.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "projects/manifest.h"
#include "projects/mod_files.h"
#include "records/project_records.h"

namespace velkor::projects {

/// The staged files and manifest of one save, and its restore point: the newest snapshot when it holds this
/// mod already, else a new snapshot, published once the files and the manifest were staged (a refused save
/// leaves none). What is staged and not published goes with the object.
class StagedSave {
 public:
  /// Stages `writes` (the files the save writes, `stale` the paths it may remove) and the manifest `m`, and makes
  /// the restore point of `m`. Throws Failure with the refusal of a file or of the manifest, or a system text; a
  /// restore point that cannot be made is none, and the save goes on without (a stop midway then goes back to
  /// the version before).
  StagedSave(const std::filesystem::path& folder, const records::DesktopLocalProjectManifest& m,
             const std::vector<records::ModFilePayload>& writes, const std::vector<std::string>& stale);
  StagedSave(const StagedSave&) = delete;
  StagedSave& operator=(const StagedSave&) = delete;
  ~StagedSave();

  StagedModFiles& files() noexcept { return *files_; }
  StagedManifest& manifest() noexcept { return *manifest_; }
  /// The restore point's snapshot id, empty when there is none.
  const std::string& snapshot_id() const noexcept { return snapshot_id_; }
  /// The snapshot digest of the mod when there is a restore point, else empty.
  const std::string& digest() const noexcept { return digest_; }

 private:
  std::unique_ptr<StagedModFiles> files_;
  std::unique_ptr<StagedManifest> manifest_;
  std::string snapshot_id_;
  std::string digest_;
};

}  // namespace velkor::projects
