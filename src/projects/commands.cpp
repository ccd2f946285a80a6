#include "projects/commands.h"

#include <algorithm>
#include <future>
#include <memory>
#include <system_error>

#include "base/failure.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/reveal.h"
#include "projects/folder_lock.h"
#include "projects/layout.h"
#include "projects/manifest.h"
#include "projects/mod_files.h"
#include "projects/recents.h"
#include "projects/save_journal.h"
#include "projects/snapshots.h"
#include "projects/staging.h"
#include "projects/text.h"
#include "records/codec.h"

namespace velkor::projects {
namespace fs = std::filesystem;

namespace {

constexpr const char* kBlankFolder = "Caminho de pasta vazio.";

// A folder argument from the page: trimmed, refused when blank or holding a NUL, made absolute when relative.
std::string folder_argument(std::string_view path) {
  const std::string_view t = base::trim_white_space(path);
  if (t.empty()) throw base::Failure(kBlankFolder);
  return checked_folder_text(path, t);
}

// Mods above this size leave enough freed memory behind to be worth handing back to the system.
constexpr std::size_t kLargeModBytes = std::size_t{8} << 20;

std::size_t content_bytes(const records::GeneratedModPayload& mod) {
  std::size_t total = 0;
  for (const auto& file : mod.files) total += file.content.size() + file.path.size();
  return total;
}

// Hands freed memory back once the operation is over, also when it fails.
class ReleaseMemoryAfter {
 public:
  explicit ReleaseMemoryAfter(bool large) : large_(large) {}
  ReleaseMemoryAfter(const ReleaseMemoryAfter&) = delete;
  ReleaseMemoryAfter& operator=(const ReleaseMemoryAfter&) = delete;
  ~ReleaseMemoryAfter() {
    if (large_) platform::release_free_memory();
  }
  void note(std::size_t bytes) { large_ = large_ || bytes >= kLargeModBytes; }

 private:
  bool large_;
};

// The folders that creating `folder` makes, innermost first: the folder itself and each missing one above.
std::vector<fs::path> missing_folders(const fs::path& folder) {
  std::vector<fs::path> missing;
  fs::path at = folder;
  for (;;) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(at, ec);
    if (fs::exists(st) || !at.has_relative_path()) break;
    missing.push_back(at);
    fs::path parent = at.parent_path();
    if (parent == at) break;
    at = std::move(parent);
  }
  return missing;
}

// Takes back what a create that failed before its project existed made in folders it made itself: the
// files it wrote, its metadata, and those folders, innermost first. Only entries the create named are
// removed, and a folder that holds anything else stays.
void undo_create(const fs::path& folder, const std::vector<fs::path>& made, const records::GeneratedModPayload& mod) {
  if (made.empty() || made.front() != folder) return;  // the folder was there before: it is left as it is
  std::vector<std::string> written;
  try {
    written = collect_managed_files(mod.files);
  } catch (const base::Failure&) {
  }
  for (const std::string& relative : written) {
    const fs::path target = folder / fs::path(relative);
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(target, ec))) continue;
    try {
      platform::remove_file(target);
    } catch (const base::Failure&) {
      continue;
    }
    prune_empty_dirs(folder, relative);
  }
  remove_leftover_temporaries(folder);
  for (const fs::path& own : {layout::manifest_path(folder), layout::sync_file_path(folder)}) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(own, ec))) continue;
    try {
      platform::remove_file(own);
    } catch (const base::Failure&) {
    }
  }
  for (const fs::path& own : {layout::snapshots_folder(folder), layout::meta_folder(folder)}) {
    try {
      platform::remove_empty_folder(own);
    } catch (const base::Failure&) {
    }
  }
  for (const fs::path& own : made) {
    try {
      platform::remove_empty_folder(own);
    } catch (const base::Failure&) {
      return;  // not empty: it and everything above it stay
    }
  }
}

std::optional<std::string> pick(core::AppHandle& app, const char* title, const char* failure_prefix) {
  std::optional<core::DialogChoice> choice = app.dialogs().pick_folder(core::FolderDialogOptions{title});
  if (!choice) return std::nullopt;
  if (!choice->local_path) throw base::Failure(failure_prefix + choice->error);
  return base::path_text(*choice->local_path);
}

}  // namespace

records::DesktopLocalProjectManifest project_create(const records::DesktopProjectCreatePayload& payload) {
  if (is_blank(payload.mod.name) || is_blank(payload.mod.modid)) {
    throw base::Failure("Projeto inválido: nome e modid são obrigatórios.");
  }
  if (is_blank(payload.version) || is_blank(payload.loader)) {
    throw base::Failure("Projeto inválido: versão e loader são obrigatórios.");
  }
  const ProjectDestination destination = resolve_project_destination(payload);
  const fs::path folder = base::text_path(destination.folder);
  const FolderLock lock(folder);
  ReleaseMemoryAfter release(content_bytes(payload.mod) >= kLargeModBytes);

  // Until the manifest is in place there is no project: a failure up to there takes back the folders made.
  const std::vector<fs::path> made = missing_folders(folder);
  records::DesktopLocalProjectManifest m;
  try {
    if (destination.workspace) {
      const fs::path workspace = folder.parent_path();
      if (!path_exists(workspace)) platform::create_folders(workspace);
    }
    check_project_destination(folder);
    platform::create_folders(folder);

    m = new_project_manifest(base::path_text(folder), payload);
    m.managedFiles = write_project_files(folder, m.managedFiles, payload.mod.files);
    write_project_manifest(folder, m);
  } catch (const base::Failure&) {
    undo_create(folder, made, payload.mod);
    throw;
  }
  try {
    write_project_snapshot(folder, m, "create");
  } catch (const base::Failure&) {
    // A missing snapshot does not undo a complete project.
  }
  if (destination.workspace) {
    try {
      remember_recent_workspace(workspace_of(base::path_text(folder), destination.slug));
    } catch (const base::Failure&) {
    }
  }
  remember_recent_project(m);
  m.projectPath = base::path_text(folder);
  return m;
}

records::DesktopLocalProjectManifest project_save(const records::DesktopProjectSavePayload& payload) {
  return project_save(records::DesktopProjectSavePayload(payload));
}

records::DesktopLocalProjectManifest project_save(records::DesktopProjectSavePayload&& payload) {
  const std::string folder_text = folder_argument(payload.path);
  const fs::path folder = base::text_path(folder_text);
  const FolderLock lock(folder);
  ReleaseMemoryAfter release(content_bytes(payload.mod) >= kLargeModBytes);
  remove_leftover_temporaries(folder);
  finish_interrupted_save(folder);

  // The manifest before this save, without its mod's contents: the mod is this save's own.
  records::DesktopLocalProjectManifest m =
      records::with_mod(read_project_manifest_outline(folder_text), records::GeneratedModPayload{});
  const std::int64_t now = now_millis();
  if (payload.projectNameMode) m.projectNameMode = normalize_project_name_mode(payload.projectNameMode);
  m.version = std::string(base::trim_white_space(payload.version));
  m.loader = std::string(base::trim_white_space(payload.loader));
  m.prompt = trimmed_if_present(payload.prompt);
  if (auto remote = trimmed_if_present(payload.remoteProjectId)) m.remoteProjectId = std::move(remote);
  if (payload.lastSyncedAt) m.lastSyncedAt = payload.lastSyncedAt;
  if (auto status = trimmed_if_present(payload.lastBuildStatus)) m.lastBuildStatus = std::move(status);
  m.lastOpenedAt = m.lastSavedAt = now;
  if (auto name = trimmed_if_present(payload.projectName)) {
    m.name = std::move(*name);
  } else if (m.projectNameMode == "linked") {
    m.name = payload.mod.name;
  }
  m.modid = payload.mod.modid;
  m.description = payload.mod.description;
  // The mod is moved, not copied: the payload is this save's own.
  m.mod = std::move(payload.mod);

  // Everything that can be refused is refused before the first write. Then the save's snapshot (the newest
  // one when it already holds this mod) and a journal naming it go to disk, and only then do files change:
  // a save stopped anywhere after that is finished by the next save or open, so the project shows either
  // the version before or this one, never a mix.
  const std::vector<std::string> previous = std::move(m.managedFiles);
  m.managedFiles = collect_managed_files(m.mod.files);
  const std::vector<std::string> stale = stale_entries(previous, m.managedFiles);
  m.projectPath = base::path_text(folder);
  // The save's restore point is made beside the staging of the files, which writes elsewhere: one digest of the
  // mod serves the comparison with the newest snapshot and the note of a new one, and a new snapshot is written
  // whole under a temporary name, put in place only once the files were staged (a refused save leaves none).
  struct RestorePoint {
    std::string digest;
    std::string reused;  // the newest snapshot, when it holds this mod already
    std::unique_ptr<StagedSnapshot> snapshot;
  };
  const auto make_restore_point = [&m, &folder] {
    RestorePoint point;
    point.digest = snapshot_digest(m);
    if (auto same = newest_snapshot_equal_to(folder, m, point.digest)) {
      point.reused = std::move(*same);
      return point;
    }
    try {
      point.snapshot = std::make_unique<StagedSnapshot>(folder, m, "autosave", point.digest);
    } catch (const base::Failure&) {
      // No restore point: the save goes on, and a stop midway goes back to the version before.
    }
    return point;
  };
  // The manifest, which holds the whole mod as well, is written under a temporary name beside them too, and
  // put in place after the files.
  const auto stage_manifest = [&m, &folder] { return std::make_unique<StagedManifest>(folder, m); };
  const auto beside = [](const auto& work) {
    try {
      return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
      return std::async(std::launch::deferred, work);  // no thread to be had
    }
  };
  std::future<RestorePoint> restoring = beside(make_restore_point);
  std::future<std::unique_ptr<StagedManifest>> manifest = beside(stage_manifest);
  // The files are checked and staged (their Base64 decoded once, into the staged bytes): a refusal here
  // changes nothing, and what the save publishes later is what was checked. (A refusal waits for the restore
  // point and the manifest, whose staged files then go with them.)
  StagedModFiles staged(folder, m.mod.files, stale);
  std::unique_ptr<StagedManifest> staged_manifest = manifest.get();
  RestorePoint point = restoring.get();
  std::string digest = std::move(point.digest);
  std::string snapshot_id = std::move(point.reused);
  if (point.snapshot) {
    try {
      snapshot_id = point.snapshot->publish();
    } catch (const base::Failure&) {
    }
    point.snapshot.reset();
  }
  if (snapshot_id.empty()) digest.clear();
  write_save_journal(folder, snapshot_id, digest, m, stale);
  try {
    apply_saved_mod(folder, m, stale, staged, staged_manifest.get());
  } catch (const base::Failure&) {
    // A failure of the system midway: the files go back to the version before, when they can.
    try {
      roll_back_to_manifest(folder, m.managedFiles);
      clear_save_journal(folder);
    } catch (const base::Failure&) {
      // The journal stays: the next save or open finishes this one.
    }
    throw;
  }
  clear_save_journal(folder);
  remember_recent_project(m);
  return m;
}

std::string written_project_json(records::DesktopLocalProjectManifest m) {
  std::vector<records::ModFilePayload>().swap(m.mod.files);
  records::GeneratedModHeading heading{std::move(m.mod.name), std::move(m.mod.modid), std::move(m.mod.description)};
  return records::to_compact_json(records::with_mod(std::move(m), std::move(heading)));
}

OpenedProject open_project(const records::DesktopProjectOpenPayload& payload) {
  const std::string folder_text = folder_argument(payload.path);
  const fs::path folder = base::text_path(folder_text);
  const FolderLock lock(folder);
  ReleaseMemoryAfter release(false);
  remove_leftover_temporaries(folder);
  OpenedProject opened;
  if (finish_interrupted_save(folder) == StoppedSave::Ignored) {
    // A journal not of this machine's, or one that does not read: the folder's files may hold a save half
    // done, so the project shows the manifest's version, and nothing in the folder is written.
    opened.manifest = read_project_manifest(folder_text);
    opened.notice = std::string(kIgnoredJournalNotice);
    release.note(content_bytes(opened.manifest.mod));
    remember_recent_project(opened.manifest);
    return opened;
  }

  // The stored files' contents are read only when the folder's own files cannot stand in for them.
  records::ProjectManifestOutline outline = read_project_manifest_outline(folder_text);
  std::vector<std::string> candidates = outline.managedFiles;
  if (candidates.empty()) {
    for (const auto& file : outline.mod.files) candidates.push_back(file.path);
  }
  records::DesktopLocalProjectManifest& m = opened.manifest;
  if (auto reloaded = read_project_files(folder, candidates); reloaded && !reloaded->empty()) {
    records::GeneratedModPayload mod{std::move(outline.mod.name), std::move(outline.mod.modid),
                                     std::move(outline.mod.description), std::move(*reloaded)};
    m = records::with_mod(std::move(outline), std::move(mod));
    try {
      m.managedFiles = collect_managed_files(m.mod.files);
    } catch (const base::Failure&) {
      m.managedFiles.clear();
    }
  } else {
    m = read_project_manifest(folder_text);
  }
  release.note(content_bytes(m.mod));
  m.lastOpenedAt = now_millis();
  write_project_manifest(folder, m);
  remember_recent_project(m);
  return opened;
}

records::DesktopLocalProjectManifest project_open(const records::DesktopProjectOpenPayload& payload) {
  return open_project(payload).manifest;
}

std::string project_open_json(const records::DesktopProjectOpenPayload& payload) {
  std::string answer;
  {
    OpenedProject opened = open_project(payload);
    answer = records::to_compact_json(opened.manifest);
    if (opened.notice && !answer.empty() && answer.back() == '}') {
      answer.pop_back();
      answer += ",\"openNotice\":";
      answer += records::to_compact_json(*opened.notice);
      answer.push_back('}');
    }
  }
  // The open's own copies are gone now; what the allocator kept of them goes back to the system.
  platform::release_free_memory();
  return answer;
}

records::DesktopProjectSnapshotList project_list_snapshots(const records::DesktopProjectOpenPayload& payload) {
  const ReleaseMemoryAfter release(true);
  // The list shows each snapshot without its mod, so no mod crosses to the page for it.
  const fs::path folder = base::text_path(folder_argument(payload.path));
  records::DesktopProjectSnapshotList list;
  std::vector<ListedSnapshot> chosen = newest_snapshot_files(folder, kMaxListedSnapshots);
  list.snapshots.reserve(chosen.size());
  for (ListedSnapshot& listed : chosen) list.snapshots.push_back(std::move(listed.summary));
  return list;
}

std::string project_list_snapshots_json(const records::DesktopProjectOpenPayload& payload) {
  return records::to_compact_json(project_list_snapshots(payload));
}

std::optional<records::DesktopLocalProjectSnapshot> project_read_snapshot(
    const records::DesktopProjectSnapshotReadPayload& payload) {
  const fs::path folder = base::text_path(folder_argument(payload.path));
  const std::string_view id = base::trim_white_space(payload.snapshotId);
  if (id.empty()) return std::nullopt;
  if (id.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos ||
      id.find("..") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string name = layout::snapshot_file_name(id);
  const fs::path file = layout::snapshots_folder(folder) / name;
  std::error_code ec;
  if (const fs::file_status st = fs::status(file, ec); ec || !fs::exists(st)) return std::nullopt;
  const ContainedFolder contained(folder);
  if (!contained.contains(layout::snapshot_relative(name))) return std::nullopt;
  std::string text = platform::read_file(file);
  if (!base::is_valid_utf8(text)) throw base::Failure("stream did not contain valid UTF-8");
  return records::from_json_text<records::DesktopLocalProjectSnapshot>(text);
}

records::DesktopRecentProjectsStore project_list_recent() {
  const std::lock_guard guard(recents_lock());
  records::DesktopRecentProjectsStore store = load_recent_projects_store();
  const std::size_t before = store.recentProjects.size();
  std::erase_if(store.recentProjects, [](const records::DesktopLocalProjectSummary& entry) {
    std::error_code ec;
    const fs::file_status st = fs::status(layout::manifest_path(base::text_path(entry.path)), ec);
    return ec || !fs::exists(st);
  });
  if (store.recentProjects.size() != before) {
    try {
      save_recent_projects_store(store);
    } catch (const base::Failure&) {
      // The answer does not depend on the file being rewritten.
    }
  }
  return store;
}

std::optional<std::string> project_pick_folder(core::AppHandle& app) {
  return pick(app, "Selecione a pasta do projeto", "Falha ao resolver caminho selecionado: ");
}

std::optional<std::string> project_pick_workspace(core::AppHandle& app) {
  return pick(app, "Selecione a pasta workspace", "Falha ao resolver workspace selecionado: ");
}

bool project_reveal_in_explorer(const records::DesktopRevealPathPayload& payload) {
  const fs::path target = base::text_path(folder_argument(payload.path));
  std::error_code ec;
  const fs::file_status st = fs::status(target, ec);
  if (ec || !fs::exists(st)) return false;
  return platform::reveal_in_file_manager(target, fs::is_directory(st));
}

}  // namespace velkor::projects
