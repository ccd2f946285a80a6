#include "projects/save_journal.h"

#include <algorithm>
#include <system_error>

#include "base/failure.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "platform/files.h"
#include "projects/layout.h"
#include "projects/manifest.h"
#include "projects/mod_files.h"
#include "projects/staging.h"
#include "records/codec.h"

namespace velkor::records {

struct SaveJournal {
  std::string snapshotId;
  std::vector<std::string> stale;
  DesktopLocalProjectManifest manifest;  // its mod without files: the snapshot holds them
  bool operator==(const SaveJournal&) const = default;
};
VELKOR_RECORD(SaveJournal, VELKOR_FIELD(snapshotId), VELKOR_FIELD(stale), VELKOR_FIELD(manifest))

}  // namespace velkor::records

namespace velkor::projects {
namespace fs = std::filesystem;

void apply_saved_mod(const fs::path& folder, const records::DesktopLocalProjectManifest& m,
                     const std::vector<std::string>& stale) {
  StagedModFiles staged(folder, m.mod.files, stale);
  apply_saved_mod(folder, m, stale, staged);
}

void apply_saved_mod(const fs::path& folder, const records::DesktopLocalProjectManifest& m,
                     const std::vector<std::string>& stale, StagedModFiles& staged) {
  // The stale files go first, so that a file of the old version never stands where the new one needs a
  // folder; whatever stops this midway, the journal finishes it.
  WrittenMod kept;
  kept.managed = m.managedFiles;
  std::sort(kept.managed.begin(), kept.managed.end());
  remove_stale_files(folder, stale, kept);
  staged.publish();
  write_project_manifest(folder, m);
}

void write_save_journal(const fs::path& folder, const std::string& snapshot_id,
                        const records::DesktopLocalProjectManifest& m, const std::vector<std::string>& stale) {
  records::SaveJournal journal;
  journal.snapshotId = snapshot_id;
  journal.stale = stale;
  {
    // Everything but the files' contents, without copying them.
    records::DesktopLocalProjectManifest& copy = journal.manifest;
    copy.mod = records::GeneratedModPayload{m.mod.name, m.mod.modid, m.mod.description, {}};
    copy.id = m.id;
    copy.name = m.name;
    copy.modid = m.modid;
    copy.description = m.description;
    copy.version = m.version;
    copy.loader = m.loader;
    copy.prompt = m.prompt;
    copy.projectPath = m.projectPath;
    copy.remoteProjectId = m.remoteProjectId;
    copy.createdAt = m.createdAt;
    copy.lastOpenedAt = m.lastOpenedAt;
    copy.lastSavedAt = m.lastSavedAt;
    copy.lastSyncedAt = m.lastSyncedAt;
    copy.lastBuildStatus = m.lastBuildStatus;
    copy.projectNameMode = m.projectNameMode;
    copy.managedFiles = m.managedFiles;
  }
  const ContainedFolder contained(folder);
  StagingArea staging(folder, contained);
  staging.publish_replacing(staging.stage(records::to_compact_json(journal), platform::Flush::Now),
                            layout::save_journal_path(folder));
  platform::flush_folder(layout::meta_folder(folder));
}

void clear_save_journal(const fs::path& folder) noexcept {
  const fs::path journal = layout::save_journal_path(folder);
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(journal, ec))) return;
  try {
    platform::remove_file(journal);
    platform::flush_folder(layout::meta_folder(folder));
  } catch (...) {
  }
}

void roll_back_to_manifest(const fs::path& folder, const std::vector<std::string>& newer) {
  const records::DesktopLocalProjectManifest before = read_project_manifest(base::path_text(folder));
  apply_saved_mod(folder, before, stale_entries(newer, before.managedFiles));
}

void finish_interrupted_save(const fs::path& folder) {
  const fs::path journal_file = layout::save_journal_path(folder);
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(journal_file, ec))) return;
  records::SaveJournal journal;
  try {
    journal = records::from_json_text<records::SaveJournal>(platform::read_file(journal_file));
  } catch (const base::Failure&) {
    // A journal is published whole, so one that does not read was never this program's: no file changed
    // under it.
    clear_save_journal(folder);
    return;
  }
  std::optional<records::DesktopLocalProjectSnapshot> snapshot;
  const std::string name = layout::snapshot_file_name(journal.snapshotId);
  if (!journal.snapshotId.empty() && journal.snapshotId.find_first_of("/\\") == std::string::npos &&
      journal.snapshotId.find("..") == std::string::npos) {
    try {
      const std::string text = platform::read_file(layout::snapshots_folder(folder) / name);
      if (base::is_valid_utf8(text)) snapshot = records::from_json_text<records::DesktopLocalProjectSnapshot>(text);
    } catch (const base::Failure&) {
    }
  }
  if (snapshot) {
    records::DesktopLocalProjectManifest m = std::move(journal.manifest);
    m.mod = std::move(snapshot->mod);
    m.projectPath = base::path_text(folder);
    apply_saved_mod(folder, m, journal.stale);
  } else {
    roll_back_to_manifest(folder, journal.manifest.managedFiles);
  }
  clear_save_journal(folder);
}

}  // namespace velkor::projects
