#pragma once
// The recent projects and workspaces: the file `projects/recent-projects.json` in the data folder.
//
// Every change (load, change, save) runs under one process-wide lock, and the file is replaced atomically;
// every load and save first removes the temporaries that a write stopped midway left beside it.

#include <filesystem>
#include <mutex>
#include <string_view>

#include "records/project_records.h"

namespace velkor::projects {

inline constexpr std::size_t kMaxRecentProjects = 60;
inline constexpr std::size_t kMaxRecentWorkspaces = 24;

/// The data folder's projects/recent-projects.json.
std::filesystem::path recent_projects_path();

/// The lock that serialises every change of the recents file.
std::mutex& recents_lock();

/// The stored store, or the empty store when the file is missing or cannot be read (anything but a regular file
/// of a bounded size included).
records::DesktopRecentProjectsStore load_recent_projects_store();

/// Writes the store (pretty, no trailing newline); throws Failure with the system's text.
void save_recent_projects_store(const records::DesktopRecentProjectsStore& store);

records::DesktopLocalProjectSummary summary_of(const records::DesktopLocalProjectManifest& m);

/// Puts the manifest's summary first (same path replaced), at most 60; throws Failure when saving fails.
void remember_recent_project(const records::DesktopLocalProjectManifest& m);

/// Puts the trimmed folder text first (same path replaced), at most 24; a blank text changes nothing.
void remember_recent_workspace(std::string_view folder_text);

}  // namespace velkor::projects
