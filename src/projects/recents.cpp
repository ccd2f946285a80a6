#include "projects/recents.h"

#include <algorithm>

#include "base/failure.h"
#include "base/utf8.h"
#include "core/paths.h"
#include "platform/files.h"
#include "projects/text.h"
#include "records/codec.h"

namespace velkor::projects {
namespace fs = std::filesystem;

namespace {

// The file holds at most 60 summaries and 24 folders: far less than this, whatever their paths.
constexpr std::uint64_t kRecentsFileBytesBound = std::uint64_t{16} << 20;

}  // namespace

fs::path recent_projects_path() { return core::recent_projects_path(); }

std::mutex& recents_lock() {
  static std::mutex lock;
  return lock;
}

records::DesktopRecentProjectsStore load_recent_projects_store() {
  const fs::path file = recent_projects_path();
  platform::remove_replace_leftovers(file);  // what a write stopped midway left beside the file
  try {
    const std::string text = platform::read_regular_file(file, kRecentsFileBytesBound);
    if (!base::is_valid_utf8(text)) return {};
    return records::from_json_text<records::DesktopRecentProjectsStore>(text);
  } catch (const base::Failure&) {
    return {};
  }
}

void save_recent_projects_store(const records::DesktopRecentProjectsStore& store) {
  const fs::path file = recent_projects_path();
  platform::create_folders(file.parent_path());
  platform::remove_replace_leftovers(file);
  platform::replace_file(file, records::to_pretty_json(store));
}

records::DesktopLocalProjectSummary summary_of(const records::DesktopLocalProjectManifest& m) {
  return {m.id, m.name, m.modid, m.projectPath, m.version, m.loader, m.lastOpenedAt, m.lastSavedAt, m.remoteProjectId};
}

void remember_recent_project(const records::DesktopLocalProjectManifest& m) {
  const std::lock_guard guard(recents_lock());
  records::DesktopRecentProjectsStore store = load_recent_projects_store();
  records::DesktopLocalProjectSummary summary = summary_of(m);
  std::erase_if(store.recentProjects, [&](const auto& entry) { return same_path_text(entry.path, summary.path); });
  store.recentProjects.insert(store.recentProjects.begin(), std::move(summary));
  if (store.recentProjects.size() > kMaxRecentProjects) store.recentProjects.resize(kMaxRecentProjects);
  save_recent_projects_store(store);
}

void remember_recent_workspace(std::string_view folder_text) {
  const std::string_view trimmed = base::trim_white_space(folder_text);
  if (trimmed.empty()) return;
  const std::lock_guard guard(recents_lock());
  records::DesktopRecentProjectsStore store = load_recent_projects_store();
  std::erase_if(store.recentWorkspaces, [&](const std::string& entry) { return same_path_text(entry, trimmed); });
  store.recentWorkspaces.insert(store.recentWorkspaces.begin(), std::string(trimmed));
  if (store.recentWorkspaces.size() > kMaxRecentWorkspaces) store.recentWorkspaces.resize(kMaxRecentWorkspaces);
  save_recent_projects_store(store);
}

}  // namespace velkor::projects
