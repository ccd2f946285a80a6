#include "projects/commands.h"

#include <algorithm>
#include <memory>
#include <system_error>

#include "base/failure.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/reveal.h"
#include "projects/file_bases.h"
#include "projects/folder_lock.h"
#include "projects/layout.h"
#include "projects/manifest.h"
#include "projects/mod_files.h"
#include "projects/mod_identity.h"
#include "projects/recents.h"
#include "projects/save_journal.h"
#include "projects/save_plan.h"
#include "projects/save_staging.h"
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
  return create_project(payload).manifest;
}

SavedProject create_project(const records::DesktopProjectCreatePayload& payload) {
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
  // The bases of the files written, for the page's next save.
  SavedProject created;
  created.folder.emplace();
  for (const records::ModFilePayload& file : payload.mod.files) {
    const std::string path = sanitize_relative_path(file.path);
    created.folder->bases.insert_or_assign(path, travels_as_base64(path, file.content)
                                                     ? content_digest(file_bytes(path, file.content))
                                                     : content_digest(file.content));
  }
  created.manifest = std::move(m);
  return created;
}

records::DesktopLocalProjectManifest project_save(const records::DesktopProjectSavePayload& payload) {
  return project_save(records::DesktopProjectSavePayload(payload));
}

records::DesktopLocalProjectManifest project_save(records::DesktopProjectSavePayload&& payload) {
  return save_project(std::move(payload)).manifest;
}

namespace {

// The stored manifest `m` (its mod the outline's) made this save's: the payload's fields, and its mod moved in.
void take_saved_fields(records::DesktopLocalProjectManifest& m, records::DesktopProjectSavePayload& payload,
                       std::int64_t now) {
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
}

// What a save writes and removes. One that knows each file's base writes only what changed in the program where
// the folder still holds its base (save_plan.h), and tells the page of the folder; one that knows none writes
// every file as sent and removes what the mod no longer lists.
struct SaveFiles {
  std::unique_ptr<FolderLook> look;             // set when the save knows the bases
  std::vector<records::ModFilePayload> writes;  // with a look: the files written (without, m.mod.files are)
  std::vector<std::string> written;             // their paths as sent
  std::vector<std::string> write_digests;
  std::vector<std::string> stale;
  std::optional<records::DesktopFolderReport> report;
};

// Decides the files of the save of `m` (whose managed list becomes the new one). Throws Failure with a refusal
// before anything is written.
SaveFiles plan_save_files(const fs::path& folder, records::DesktopLocalProjectManifest& m,
                          records::DesktopProjectSavePayload& payload) {
  const std::vector<std::string> previous = std::move(m.managedFiles);
  SaveFiles files;
  if (!payload.fileBases) {
    m.managedFiles = collect_managed_files(m.mod.files);
    files.stale = stale_entries(previous, m.managedFiles);
    return files;
  }
  files.look = std::make_unique<FolderLook>(folder);
  SavePlan plan = plan_save(*files.look, std::move(m.mod.files), *payload.fileBases,
                            payload.removedFiles.value_or(std::map<std::string, std::string>{}), previous);
  m.mod.files = std::move(plan.files);
  m.managedFiles = collect_managed_files(m.mod.files);
  for (std::string& kept : plan.untouched) m.managedFiles.push_back(std::move(kept));
  std::sort(m.managedFiles.begin(), m.managedFiles.end());
  m.managedFiles.erase(std::unique(m.managedFiles.begin(), m.managedFiles.end()), m.managedFiles.end());
  files.writes.reserve(plan.writes.size());
  for (const std::size_t index : plan.writes) {
    files.writes.push_back(m.mod.files[index]);
    files.written.push_back(m.mod.files[index].path);
  }
  files.write_digests = std::move(plan.write_digests);
  files.stale = std::move(plan.removals);
  files.report = std::move(plan.report);
  return files;
}

// Publishes what was staged: the old files removed, the new ones and the manifest renamed into place. A failure
// of the system midway takes the files back to the version before when it can; the journal stays otherwise, and
// the next save or open finishes this one.
void publish_save(const fs::path& folder, const records::DesktopLocalProjectManifest& m, const SaveFiles& files,
                  StagedSave& staged) {
  try {
    apply_saved_mod(folder, m, files.stale, staged.files(), &staged.manifest());
  } catch (const base::Failure&) {
    try {
      if (files.look) {
        roll_back_files(folder, files.written, files.stale);
      } else {
        roll_back_to_manifest(folder, m.managedFiles);
      }
      clear_save_journal(folder);
    } catch (const base::Failure&) {
    }
    throw;
  }
  clear_save_journal(folder);
}

}  // namespace

SavedProject save_project(records::DesktopProjectSavePayload&& payload) {
  const std::string folder_text = folder_argument(payload.path);
  const fs::path folder = base::text_path(folder_text);
  const FolderLock lock(folder);
  ReleaseMemoryAfter release(content_bytes(payload.mod) >= kLargeModBytes);
  remove_leftover_temporaries(folder);
  finish_interrupted_save(folder);

  // The manifest before this save, without its mod's contents: the mod is this save's own.
  records::DesktopLocalProjectManifest m =
      records::with_mod(read_project_manifest_outline(folder_text), records::GeneratedModPayload{});
  // Each save is later than the one before, so that a journal names the manifest it was written over.
  const std::int64_t over = m.lastSavedAt;
  take_saved_fields(m, payload, std::max(now_millis(), over + 1));

  // Everything that can be refused is refused before the first write. Then the save's snapshot (the newest
  // one when it already holds this mod) and a journal naming it go to disk, and only then do files change:
  // a save stopped anywhere after that is finished by the next save or open, so the project shows either
  // the version before or this one, never a mix.
  SaveFiles files = plan_save_files(folder, m, payload);
  m.projectPath = base::path_text(folder);
  StagedSave staged(folder, m, files.look ? files.writes : m.mod.files, files.stale);
  write_save_journal(folder, staged.snapshot_id(), staged.digest(), m, files.stale, over,
                     files.look ? &files.written : nullptr);
  publish_save(folder, m, files, staged);
  if (files.look) {
    // What this save put in the folder is known as it stands now: a watch of the folder leaves it out.
    for (std::size_t i = 0; i < files.written.size(); ++i) {
      files.look->wrote(sanitize_relative_path(files.written[i]), files.write_digests[i]);
    }
    for (const std::string& path : files.stale) files.look->removed(path);
  }
  remember_recent_project(m);
  return SavedProject{std::move(m), std::move(files.report)};
}

namespace {

records::WrittenProjectAnswer written_answer(records::DesktopLocalProjectManifest&& m) {
  std::vector<records::ModFilePayload>().swap(m.mod.files);
  records::GeneratedModHeading heading{std::move(m.mod.name), std::move(m.mod.modid), std::move(m.mod.description)};
  return records::with_mod(std::move(m), std::move(heading));
}

}  // namespace

std::string written_project_json(records::DesktopLocalProjectManifest m) {
  return records::to_compact_json(written_answer(std::move(m)));
}

std::string saved_project_json(SavedProject saved) {
  return records::to_compact_json(
      records::DesktopSavedProjectAnswer{written_answer(std::move(saved.manifest)), std::move(saved.folder)});
}

namespace {

constexpr std::size_t kNamedInNotice = 12;

// "a, b e c", with the rest counted past kNamedInNotice names.
std::string named_list(const std::vector<std::string>& names) {
  std::string text;
  const std::size_t shown = std::min(names.size(), kNamedInNotice);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) text += i + 1 == shown && shown == names.size() ? " e " : ", ";
    text += names[i];
  }
  if (names.size() > shown) text += " e mais " + std::to_string(names.size() - shown);
  return text;
}

// The folder's files as they are, by the candidates given (the manifest's list) and every file of the mod found
// below the folder: each read file with its base, and what could not be read with why.
struct FolderFiles {
  std::vector<records::ModFilePayload> files;
  records::DesktopFolderReport report;
};

FolderFiles read_folder_files(const fs::path& folder, std::vector<std::string> candidates) {
  FolderFiles read;
  FolderLook look(folder);
  std::vector<std::string> found = walk_mod_files(folder);
  candidates.insert(candidates.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  std::vector<std::string> paths;
  paths.reserve(candidates.size());
  for (const std::string& candidate : candidates) {
    PathCheck check = check_relative_path(candidate);
    if (!check.ok()) {
      read.report.unreadable.push_back({candidate, check.error});
      continue;
    }
    paths.push_back(std::move(check.path));
  }
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  read.files.reserve(paths.size());
  for (std::string& path : paths) {
    FolderEntry entry = look.look(path, true);
    switch (entry.kind) {
      case FolderEntry::Kind::Absent:
        break;  // removed outside: the project no longer has it
      case FolderEntry::Kind::Unreadable:
        read.report.unreadable.push_back({std::move(path), std::move(entry.reason)});
        break;
      case FolderEntry::Kind::File: {
        read.report.bases.emplace(path, entry.digest);
        std::string content = file_content(path, std::move(*entry.bytes));
        read.files.push_back(records::ModFilePayload{std::move(path), std::move(content)});
        break;
      }
    }
  }
  return read;
}

// The files where the folder differs from the manifest's mod: changed, added outside it, or gone.
std::vector<std::string> differing_from(const records::DesktopLocalProjectManifest& stored,
                                        const records::DesktopFolderReport& report) {
  std::map<std::string, std::string> stored_digests;
  for (const records::ModFilePayload& file : stored.mod.files) {
    const PathCheck check = check_relative_path(file.path);
    if (!check.ok()) continue;
    try {
      stored_digests.insert_or_assign(check.path, content_digest(file_bytes(check.path, file.content)));
    } catch (const base::Failure&) {
      stored_digests.insert_or_assign(check.path, std::string());
    }
  }
  std::vector<std::string> differing;
  for (const auto& [path, digest] : report.bases) {
    const auto at = stored_digests.find(path);
    if (at == stored_digests.end() || at->second != digest) differing.push_back(path);
  }
  for (const auto& [path, digest] : stored_digests) {
    if (!report.bases.contains(path)) differing.push_back(path);
  }
  std::sort(differing.begin(), differing.end());
  differing.erase(std::unique(differing.begin(), differing.end()), differing.end());
  return differing;
}

// A file that cannot be read stays the project's: no save writes over it or removes it.
void keep_unreadable(records::DesktopLocalProjectManifest& m, const records::DesktopFolderReport& report) {
  for (const records::DesktopUnreadableFile& file : report.unreadable) {
    const PathCheck check = check_relative_path(file.path);
    if (check.ok()) m.managedFiles.push_back(check.path);
  }
  std::sort(m.managedFiles.begin(), m.managedFiles.end());
  m.managedFiles.erase(std::unique(m.managedFiles.begin(), m.managedFiles.end()), m.managedFiles.end());
}

std::optional<std::string> unreadable_notice(const records::DesktopFolderReport& report) {
  std::vector<std::string> unreadable;
  for (const records::DesktopUnreadableFile& file : report.unreadable) {
    unreadable.push_back(file.path + " (" + file.reason + ")");
  }
  if (unreadable.empty()) return std::nullopt;
  if (unreadable.size() == 1) {
    return "Não foi possível ler este arquivo da pasta; ele fica como está, e nenhuma gravação o altera ou apaga: " +
           unreadable.front() + ".";
  }
  return "Não foi possível ler estes arquivos da pasta; eles ficam como estão, e nenhuma gravação os altera ou "
         "apaga: " +
         named_list(unreadable) + ".";
}

std::string opened_json(OpenedProject opened) {
  return records::to_compact_json(records::DesktopOpenedProjectAnswer{
      std::move(opened.manifest), std::move(opened.notice), std::move(opened.folder)});
}

}  // namespace

OpenedProject open_project(const records::DesktopProjectOpenPayload& payload) {
  const std::string folder_text = folder_argument(payload.path);
  const fs::path folder = base::text_path(folder_text);
  const FolderLock lock(folder);
  ReleaseMemoryAfter release(false);
  remove_leftover_temporaries(folder);
  const bool ignored = finish_interrupted_save(folder) == StoppedSave::Ignored;

  // The project shows its files as the folder holds them: the manifest's list and every file of the mod found in
  // the folder, each read from disk (never the manifest's stored copy), with its base.
  records::ProjectManifestOutline outline = read_project_manifest_outline(folder_text);
  std::vector<std::string> candidates = outline.managedFiles;
  if (candidates.empty()) {
    for (const auto& file : outline.mod.files) candidates.push_back(file.path);
  }
  std::vector<std::string> notices;
  std::vector<std::string> differing;
  if (ignored) {
    // A journal not of this machine's, or one that does not read: the folder may hold a save half done. Nothing
    // is written or removed for it; the notice names what differs from the manifest's version.
    notices.emplace_back(kIgnoredJournalNotice);
  }
  FolderFiles read = read_folder_files(folder, std::move(candidates));
  if (ignored) differing = differing_from(read_project_manifest(folder_text), read.report);

  OpenedProject opened;
  records::DesktopLocalProjectManifest& m = opened.manifest;
  records::GeneratedModPayload mod{std::move(outline.mod.name), std::move(outline.mod.modid),
                                   std::move(outline.mod.description), std::move(read.files)};
  m = records::with_mod(std::move(outline), std::move(mod));
  m.managedFiles = collect_managed_files(m.mod.files);
  keep_unreadable(m, read.report);
  if (!differing.empty()) {
    notices.push_back("Diferem da versão salva no manifesto: " + named_list(differing) + ".");
  }
  if (auto notice = unreadable_notice(read.report)) notices.push_back(std::move(*notice));
  if (!notices.empty()) {
    std::string notice;
    for (const std::string& part : notices) notice += (notice.empty() ? "" : " ") + part;
    opened.notice = std::move(notice);
  }
  opened.folder = std::move(read.report);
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
  // The open's own copies are gone once the answer is made; what the allocator kept of them goes back.
  std::string answer = opened_json(open_project(payload));
  platform::release_free_memory();
  return answer;
}

OpenedProject adopt_folder(const records::DesktopProjectAdoptPayload& payload) {
  const std::string folder_text = folder_argument(payload.path);
  const fs::path folder = base::text_path(folder_text);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw base::Failure("A pasta não existe: " + folder_text);
  if (fs::exists(layout::manifest_path(folder), ec)) {
    throw base::Failure("Esta pasta já é um projeto: abra-a com \"Abrir pasta de projeto\".");
  }
  const FolderLock lock(folder);
  ReleaseMemoryAfter release(false);

  // Every file stays as it is: the project is only its metadata folder, over the files found.
  FolderFiles read = read_folder_files(folder, {});
  const ModIdentity identity = mod_identity(read.files);
  const std::string folder_name =
      base::path_text(folder.filename().empty() ? folder.parent_path().filename() : folder.filename());
  records::DesktopProjectCreatePayload made;
  made.basePath = folder_text;
  made.version = identity.version.value_or(payload.version);
  made.loader = identity.loader.value_or(payload.loader);
  if (is_blank(made.version) || is_blank(made.loader)) {
    throw base::Failure("Projeto inválido: versão e loader são obrigatórios.");
  }
  made.projectName = payload.projectName;
  made.projectNameMode = payload.projectNameMode;
  made.mod.modid = identity.modid.value_or(modid_of_folder_name(folder_name));
  made.mod.name = identity.name.value_or(folder_name.empty() ? made.mod.modid : folder_name);
  made.mod.description = "";
  made.mod.files = std::move(read.files);

  OpenedProject opened;
  records::DesktopLocalProjectManifest& m = opened.manifest;
  m = new_project_manifest(folder_text, made);
  keep_unreadable(m, read.report);
  write_project_manifest(folder, m);
  try {
    write_project_snapshot(folder, m, "create");
  } catch (const base::Failure&) {
    // A missing snapshot does not undo a complete project.
  }
  remember_recent_project(m);
  m.projectPath = folder_text;
  opened.notice = unreadable_notice(read.report);
  opened.folder = std::move(read.report);
  release.note(content_bytes(m.mod));
  return opened;
}

std::string project_adopt_folder_json(const records::DesktopProjectAdoptPayload& payload) {
  std::string answer = opened_json(adopt_folder(payload));
  platform::release_free_memory();
  return answer;
}

records::DesktopFolderReport project_read_folder_changes(const records::DesktopProjectFolderChangesPayload& payload) {
  const std::string folder_text = folder_argument(payload.path);
  const fs::path folder = base::text_path(folder_text);
  const std::map<std::string, std::string> bases = normalised_keys(payload.fileBases);
  std::vector<std::string> targets;
  if (payload.paths) {
    // The entries a watch named: each file, and each folder with what it holds now and what the bases name in it.
    for (const std::string& given : *payload.paths) {
      PathCheck check = check_relative_path(given);
      if (!check.ok() || lies_outside_mod(folder, check.path)) continue;
      std::error_code ec;
      const fs::file_status st = fs::symlink_status(folder / fs::path(check.path), ec);
      if (!ec && fs::is_directory(st)) {
        if (is_outside_mod(folder, check.path)) continue;
        std::vector<std::string> inside = walk_mod_files(folder, check.path);
        targets.insert(targets.end(), inside.begin(), inside.end());
      }
      const std::string prefix = check.path + "/";
      for (auto it = bases.lower_bound(prefix); it != bases.end() && it->first.starts_with(prefix); ++it) {
        targets.push_back(it->first);
      }
      targets.push_back(std::move(check.path));
    }
  } else {
    for (const auto& [path, base] : bases) targets.push_back(path);
    std::vector<std::string> found = walk_mod_files(folder);
    targets.insert(targets.end(), found.begin(), found.end());
  }
  std::sort(targets.begin(), targets.end());
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());

  records::DesktopFolderReport report;
  FolderLook look(folder);
  for (const std::string& path : targets) {
    const auto based = bases.find(path);
    FolderEntry entry = look.look(path, false);
    switch (entry.kind) {
      case FolderEntry::Kind::Absent:
        if (based != bases.end()) report.changes.push_back({path, std::nullopt, std::nullopt});
        break;
      case FolderEntry::Kind::Unreadable:
        report.unreadable.push_back({path, std::move(entry.reason)});
        break;
      case FolderEntry::Kind::File: {
        if (based != bases.end() && based->second == entry.digest) break;
        if (!entry.bytes) entry = look.look(path, true);
        if (entry.kind != FolderEntry::Kind::File || !entry.bytes) break;
        std::string digest = entry.digest;
        report.changes.push_back({path, file_content(path, std::move(*entry.bytes)), std::move(digest)});
        break;
      }
    }
  }
  return report;
}

bool project_watch_folder(ProjectWatch& watch, core::AppHandle& app,
                          const records::DesktopProjectOpenPayload& payload) {
  if (base::trim_white_space(payload.path).empty()) {
    watch.stop();
    return false;
  }
  watch.watch(app, base::text_path(folder_argument(payload.path)), payload.path);
  return true;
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
