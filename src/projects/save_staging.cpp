#include "projects/save_staging.h"

#include "base/failure.h"
#include "core/task_pool.h"
#include "projects/snapshots.h"

namespace velkor::projects {
namespace fs = std::filesystem;

namespace {

// One digest of the mod serves the comparison with the newest snapshot and the note of a new one.
struct RestorePoint {
  std::string digest;
  std::string reused;  // the newest snapshot, when it holds this mod already
  std::unique_ptr<StagedSnapshot> snapshot;
};

RestorePoint make_restore_point(const fs::path& folder, const records::DesktopLocalProjectManifest& m) {
  RestorePoint point;
  point.digest = snapshot_digest(m);
  if (auto same = newest_snapshot_equal_to(folder, m, point.digest)) {
    point.reused = std::move(*same);
    return point;
  }
  try {
    point.snapshot = std::make_unique<StagedSnapshot>(folder, m, "autosave", point.digest);
  } catch (const base::Failure&) {
    // No restore point.
  }
  return point;
}

}  // namespace

StagedSave::StagedSave(const fs::path& folder, const records::DesktopLocalProjectManifest& m,
                       const std::vector<records::ModFilePayload>& writes, const std::vector<std::string>& stale) {
  core::Beside<RestorePoint> restoring([&folder, &m] { return make_restore_point(folder, m); });
  core::Beside<std::unique_ptr<StagedManifest>> manifest(
      [&folder, &m] { return std::make_unique<StagedManifest>(folder, m); });
  // The files are checked and staged (their Base64 decoded once, into the staged bytes): a refusal here changes
  // nothing, and what the save publishes later is what was checked. (A refusal waits for the work beside it
  // that is under way, whose staged files then go with it.)
  files_ = std::make_unique<StagedModFiles>(folder, writes, stale);
  manifest_ = manifest.get();
  RestorePoint point = restoring.get();
  digest_ = std::move(point.digest);
  snapshot_id_ = std::move(point.reused);
  if (point.snapshot) {
    try {
      snapshot_id_ = point.snapshot->publish();
    } catch (const base::Failure&) {
    }
  }
  if (snapshot_id_.empty()) digest_.clear();
}

StagedSave::~StagedSave() = default;

}  // namespace velkor::projects
