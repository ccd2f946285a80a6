#include "projects/commands.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/reveal.h"
#include "projects/folder_lock.h"
#include "projects/layout.h"
#include "projects/manifest.h"
#include "projects/mod_files.h"
#include "projects/recents.h"
#include "projects/text.h"
#include "records/codec.h"
#include "records/failure.h"

namespace velkor::projects {
namespace fs = std::filesystem;

namespace {

constexpr const char* kBlankFolder = "Caminho de pasta vazio.";

std::string trimmed_folder(std::string_view path) {
  const std::string_view t = trim(path);
  if (t.empty()) throw Failure(kBlankFolder);
  return std::string(t);
}

std::optional<std::string> pick(core::AppHandle& app, const char* title, const char* failure_prefix) {
  std::optional<core::DialogChoice> choice = app.dialogs().pick_folder(core::FolderDialogOptions{title});
  if (!choice) return std::nullopt;
  if (!choice->local_path) throw Failure(failure_prefix + choice->error);
  return path_text(*choice->local_path);
}

}  // namespace

records::DesktopLocalProjectManifest project_create(const records::DesktopProjectCreatePayload& payload) {
  if (is_blank(payload.mod.name) || is_blank(payload.mod.modid)) {
    throw Failure("Projeto inválido: nome e modid são obrigatórios.");
  }
  if (is_blank(payload.version) || is_blank(payload.loader)) {
    throw Failure("Projeto inválido: versão e loader são obrigatórios.");
  }
  const ProjectDestination destination = resolve_project_destination(payload);
  const fs::path folder = text_path(destination.folder);
  const FolderLock lock(folder);

  if (destination.workspace) {
    const fs::path workspace = folder.parent_path();
    if (!path_exists(workspace)) platform::create_folders(workspace);
  }
  check_project_destination(folder);
  platform::create_folders(folder);

  records::DesktopLocalProjectManifest m = new_project_manifest(path_text(folder), payload);
  m.managedFiles = write_project_files(folder, m.managedFiles, payload.mod.files);
  write_project_manifest(folder, m);
  try {
    write_project_snapshot(folder, m, "create");
  } catch (const Failure&) {
    // A missing snapshot does not undo a complete project.
  }
  if (destination.workspace) {
    try {
      remember_recent_workspace(workspace_of(path_text(folder), destination.slug));
    } catch (const Failure&) {
    }
  }
  remember_recent_project(m);
  m.projectPath = path_text(folder);
  return m;
}

records::DesktopLocalProjectManifest project_save(const records::DesktopProjectSavePayload& payload) {
  const std::string folder_text = trimmed_folder(payload.path);
  const fs::path folder = text_path(folder_text);
  const FolderLock lock(folder);

  records::DesktopLocalProjectManifest m = read_project_manifest(folder_text);
  const std::int64_t now = now_millis();
  if (payload.projectNameMode) m.projectNameMode = normalize_project_name_mode(payload.projectNameMode);
  m.version = std::string(trim(payload.version));
  m.loader = std::string(trim(payload.loader));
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
  m.mod = payload.mod;

  m.managedFiles = write_project_files(folder, m.managedFiles, payload.mod.files);
  m.projectPath = path_text(folder);
  write_project_manifest(folder, m);
  try {
    write_project_snapshot(folder, m, "autosave");
  } catch (const Failure&) {
  }
  remember_recent_project(m);
  return m;
}

records::DesktopLocalProjectManifest project_open(const records::DesktopProjectOpenPayload& payload) {
  const std::string folder_text = trimmed_folder(payload.path);
  const fs::path folder = text_path(folder_text);
  const FolderLock lock(folder);

  records::DesktopLocalProjectManifest m = read_project_manifest(folder_text);
  std::vector<std::string> candidates = m.managedFiles;
  if (candidates.empty()) {
    for (const auto& file : m.mod.files) candidates.push_back(file.path);
  }
  if (auto reloaded = read_project_files(folder, candidates); reloaded && !reloaded->empty()) {
    m.mod.files = std::move(*reloaded);
    try {
      m.managedFiles = collect_managed_files(m.mod.files);
    } catch (const Failure&) {
      m.managedFiles.clear();
    }
  }
  m.lastOpenedAt = now_millis();
  write_project_manifest(folder, m);
  remember_recent_project(m);
  return m;
}

records::DesktopProjectSnapshotList project_list_snapshots(const records::DesktopProjectOpenPayload& payload) {
  const fs::path folder = text_path(trimmed_folder(payload.path));
  const fs::path snapshots = layout::snapshots_folder(folder);
  records::DesktopProjectSnapshotList list;
  std::error_code ec;
  if (const fs::file_status st = fs::status(snapshots, ec); ec || !fs::exists(st)) return list;
  ec.clear();
  fs::directory_iterator it(snapshots, ec);
  if (ec) throw Failure(ec.message());
  std::optional<ContainedFolder> contained;
  try {
    contained.emplace(folder);
  } catch (const Failure&) {
  }
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& entry = it->path();
    if (entry.extension() != layout::kSnapshotExtension || entry.stem().empty()) continue;
    std::error_code entry_ec;
    if (!fs::is_regular_file(fs::status(entry, entry_ec)) || entry_ec) continue;
    const std::string relative = layout::snapshot_relative(entry.filename().string());
    if (!contained || !contained->contains(relative)) continue;
    try {
      const std::string text = platform::read_file(entry);
      if (!base::is_valid_utf8(text)) continue;
      list.snapshots.push_back(records::from_json_text<records::DesktopLocalProjectSnapshot>(text));
    } catch (const Failure&) {
      // An unreadable or broken snapshot is left out.
    }
  }
  std::stable_sort(list.snapshots.begin(), list.snapshots.end(),
                   [](const auto& a, const auto& b) { return a.createdAt > b.createdAt; });
  if (list.snapshots.size() > kMaxListedSnapshots) list.snapshots.resize(kMaxListedSnapshots);
  return list;
}

std::optional<records::DesktopLocalProjectSnapshot> project_read_snapshot(
    const records::DesktopProjectSnapshotReadPayload& payload) {
  const fs::path folder = text_path(trimmed_folder(payload.path));
  const std::string_view id = trim(payload.snapshotId);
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
  if (!base::is_valid_utf8(text)) throw Failure("stream did not contain valid UTF-8");
  return records::from_json_text<records::DesktopLocalProjectSnapshot>(text);
}

records::DesktopRecentProjectsStore project_list_recent() {
  const std::lock_guard guard(recents_lock());
  records::DesktopRecentProjectsStore store = load_recent_projects_store();
  const std::size_t before = store.recentProjects.size();
  std::erase_if(store.recentProjects, [](const records::DesktopLocalProjectSummary& entry) {
    std::error_code ec;
    const fs::file_status st = fs::status(layout::manifest_path(text_path(entry.path)), ec);
    return ec || !fs::exists(st);
  });
  if (store.recentProjects.size() != before) {
    try {
      save_recent_projects_store(store);
    } catch (const Failure&) {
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
  const fs::path target = text_path(trimmed_folder(payload.path));
  std::error_code ec;
  const fs::file_status st = fs::status(target, ec);
  if (ec || !fs::exists(st)) return false;
  return platform::reveal_in_file_manager(target, fs::is_directory(st));
}

}  // namespace velkor::projects
