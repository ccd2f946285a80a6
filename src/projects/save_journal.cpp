#include "projects/save_journal.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "base/failure.h"
#include "base/hex.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "core/paths.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/sha256.h"
#include "projects/layout.h"
#include "projects/manifest.h"
#include "projects/mod_files.h"
#include "projects/staging.h"
#include "records/codec.h"

namespace velkor::records {

struct SaveJournal {
  std::string snapshotId;
  std::string digest;  // the snapshot_digest of what the snapshot holds
  std::vector<std::string> stale;
  DesktopLocalProjectManifest manifest;  // its mod without files: the snapshot holds them
  std::string seal;                      // the HMAC of everything above, empty while it is computed
  // The `lastSavedAt` of the manifest the save was written over: a journal over another manifest is not this
  // folder's stopped save (a copy of an old one put back, say).
  std::optional<std::int64_t> over;
  // The files the save writes; absent in a journal that writes the whole mod.
  std::optional<std::vector<std::string>> written;
  bool operator==(const SaveJournal&) const = default;
};
VELKOR_RECORD(SaveJournal, VELKOR_FIELD(snapshotId), VELKOR_DEFAULTED_FIELD(digest), VELKOR_FIELD(stale),
              VELKOR_FIELD(manifest), VELKOR_DEFAULTED_FIELD(seal), VELKOR_DEFAULTED_FIELD(over),
              VELKOR_DEFAULTED_FIELD(written))

}  // namespace velkor::records

namespace velkor::projects {
namespace fs = std::filesystem;

namespace {

bool is_key_text(std::string_view text) {
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return base::hex_digit_value(c) >= 0; });
}

// How much of a key file is read: the 64 digits of a key, and room for a damaged one to be told apart.
constexpr std::uint64_t kJournalKeyBytesBound = 1024;

// The key that seals this machine's journals, 32 random bytes in hexadecimal in the data folder; made when
// `make` asks for it and there is none (or a damaged one: anything but a regular file holding a key, a FIFO or
// a link in its place included, which is replaced and never waited on or followed). nullopt when there is none
// to be had.
std::optional<std::string> journal_key(bool make) {
  const fs::path file = core::save_journal_key_path();
  try {
    std::string text = platform::read_regular_file(file, kJournalKeyBytesBound);
    if (is_key_text(text)) return text;
  } catch (const base::Failure&) {
  }
  if (!make) return std::nullopt;
  std::array<unsigned char, 32> bytes{};
  if (!platform::fill_random(bytes)) return std::nullopt;
  std::string key = base::hex_encode(bytes);
  try {
    platform::create_folders(file.parent_path());
    platform::remove_replace_leftovers(file);
    platform::replace_file(file, key, 0600);
  } catch (const base::Failure&) {
    return std::nullopt;
  }
  return key;
}

// The seal of `journal` (its own seal left out) for the project folder, bound to the folder's resolved path
// so that a journal copied along with the folder does not hold elsewhere. Empty when the folder does not
// resolve.
std::string seal_of(const std::string& key, const fs::path& folder, records::SaveJournal journal) {
  std::error_code ec;
  const fs::path resolved = fs::canonical(folder, ec);
  if (ec) return {};
  journal.seal.clear();
  std::string message = "velkor save journal\n";
  message += base::path_text(resolved);
  message.push_back('\n');
  message += records::to_compact_json(journal);
  return platform::hmac_sha256_hex(key, message);
}

// Compares in time that does not depend on where the texts differ.
bool same_seal(std::string_view a, std::string_view b) {
  if (a.size() != b.size() || a.empty()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

void apply_saved_mod(const fs::path& folder, const records::DesktopLocalProjectManifest& m,
                     const std::vector<std::string>& stale) {
  StagedModFiles staged(folder, m.mod.files, stale);
  apply_saved_mod(folder, m, stale, staged);
}

void apply_saved_mod(const fs::path& folder, const records::DesktopLocalProjectManifest& m,
                     const std::vector<std::string>& stale, StagedModFiles& staged, StagedManifest* manifest) {
  // The stale files go first, so that a file of the old version never stands where the new one needs a
  // folder; whatever stops this midway, the journal finishes it.
  WrittenMod kept;
  kept.managed = m.managedFiles;
  std::sort(kept.managed.begin(), kept.managed.end());
  remove_stale_files(folder, stale, kept);
  staged.publish();
  if (manifest != nullptr) {
    manifest->publish();
  } else {
    write_project_manifest(folder, m);
  }
}

void write_save_journal(const fs::path& folder, const std::string& snapshot_id, const std::string& digest,
                        const records::DesktopLocalProjectManifest& m, const std::vector<std::string>& stale,
                        std::optional<std::int64_t> over, const std::vector<std::string>* written) {
  records::SaveJournal journal;
  journal.snapshotId = snapshot_id;
  journal.digest = digest;
  journal.stale = stale;
  journal.over = over;
  if (written != nullptr) journal.written = *written;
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
  // Without a key the journal stays unsealed: the save goes on, and a stop midway is then not finished.
  if (const auto key = journal_key(true)) journal.seal = seal_of(*key, folder, journal);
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

void roll_back_files(const fs::path& folder, const std::vector<std::string>& written,
                     const std::vector<std::string>& removed) {
  const records::DesktopLocalProjectManifest before = read_project_manifest(base::path_text(folder));
  std::vector<std::string> touched;
  for (const auto* list : {&written, &removed}) {
    for (const std::string& entry : *list) {
      const PathCheck check = check_relative_path(entry);
      if (check.ok()) touched.push_back(check.path);
    }
  }
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  // Each touched file goes back to what the manifest before held of it; one it did not hold goes.
  std::vector<records::ModFilePayload> restored;
  for (const records::ModFilePayload& file : before.mod.files) {
    const PathCheck check = check_relative_path(file.path);
    if (check.ok() && std::binary_search(touched.begin(), touched.end(), check.path)) restored.push_back(file);
  }
  const std::vector<std::string> kept = collect_managed_files(restored);
  std::vector<std::string> gone;
  for (const std::string& path : touched) {
    if (!std::binary_search(kept.begin(), kept.end(), path)) gone.push_back(path);
  }
  WrittenMod none;
  none.managed = kept;
  remove_stale_files(folder, gone, none);
  StagedModFiles(folder, restored, gone).publish();
}

StoppedSave finish_interrupted_save(const fs::path& folder) {
  const fs::path journal_file = layout::save_journal_path(folder);
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(journal_file, ec))) return StoppedSave::None;
  records::SaveJournal journal;
  try {
    const std::string text = platform::read_file(journal_file);
    if (!base::is_valid_utf8(text)) return StoppedSave::Ignored;
    journal = records::from_json_text<records::SaveJournal>(text);
  } catch (const base::Failure&) {
    return StoppedSave::Ignored;
  }
  const auto key = journal_key(false);
  if (!key || !same_seal(journal.seal, seal_of(*key, folder, journal))) return StoppedSave::Ignored;

  // Even a journal of this machine's removes only files the manifest before it manages.
  std::vector<std::string> before;
  std::optional<std::int64_t> saved_at;
  try {
    records::ProjectManifestOutline outline = read_project_manifest_outline(base::path_text(folder));
    saved_at = outline.lastSavedAt;
    before = stale_entries(outline.managedFiles, {});
  } catch (const base::Failure&) {
  }
  // The journal is bound to the manifest it was written over. The save's own manifest in place means the save
  // got that far (only the journal was left); any other manifest is newer than the journal (an old journal
  // put back): either way there is nothing to finish.
  if (journal.over && saved_at && *saved_at != *journal.over) {
    clear_save_journal(folder);
    return *saved_at == journal.manifest.lastSavedAt ? StoppedSave::Finished : StoppedSave::Stale;
  }
  std::sort(before.begin(), before.end());
  std::vector<std::string> stale;
  for (const std::string& entry : journal.stale) {
    const PathCheck check = check_relative_path(entry);
    if (check.ok() && std::binary_search(before.begin(), before.end(), check.path)) stale.push_back(check.path);
  }
  std::optional<records::DesktopLocalProjectSnapshot> snapshot =
      read_checked_snapshot(folder, journal.snapshotId, journal.digest);
  if (snapshot) {
    try {
      if (collect_managed_files(snapshot->mod.files) != journal.manifest.managedFiles) snapshot.reset();
    } catch (const base::Failure&) {
      snapshot.reset();
    }
  }
  if (snapshot) {
    records::DesktopLocalProjectManifest m = std::move(journal.manifest);
    m.mod = std::move(snapshot->mod);
    m.projectPath = base::path_text(folder);
    if (journal.written) {
      // Only the files the save was writing are written: the others are the folder's own.
      std::vector<std::string> written = stale_entries(*journal.written, {});
      std::sort(written.begin(), written.end());
      std::vector<records::ModFilePayload> files;
      for (const records::ModFilePayload& file : m.mod.files) {
        const PathCheck check = check_relative_path(file.path);
        if (check.ok() && std::binary_search(written.begin(), written.end(), check.path)) files.push_back(file);
      }
      StagedModFiles staged(folder, files, stale);
      apply_saved_mod(folder, m, stale, staged);
    } else {
      apply_saved_mod(folder, m, stale);
    }
  } else if (journal.written) {
    roll_back_files(folder, *journal.written, stale);
  } else {
    roll_back_to_manifest(folder, journal.manifest.managedFiles);
  }
  clear_save_journal(folder);
  return StoppedSave::Finished;
}

}  // namespace velkor::projects
