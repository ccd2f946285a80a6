#pragma once
// Bodies of the project commands. Each takes its already-read arguments and answers its value, or throws
// velkor::base::Failure whose text goes to the page unchanged.

#include <optional>
#include <string>

#include "core/window_port.h"
#include "projects/project_watch.h"
#include "projects/snapshots.h"
#include "records/project_records.h"

namespace velkor::projects {

/// A created or saved project: its manifest, and what the page is told of the folder beside it (for a save that
/// knows each file's base, and for a create).
struct SavedProject {
  records::DesktopLocalProjectManifest manifest;
  std::optional<records::DesktopFolderReport> folder;
};

records::DesktopLocalProjectManifest project_create(const records::DesktopProjectCreatePayload& payload);
SavedProject create_project(const records::DesktopProjectCreatePayload& payload);
records::DesktopLocalProjectManifest project_save(const records::DesktopProjectSavePayload& payload);
/// The same save, taking the mod from `payload` instead of copying it.
records::DesktopLocalProjectManifest project_save(records::DesktopProjectSavePayload&& payload);
SavedProject save_project(records::DesktopProjectSavePayload&& payload);
/// The compact JSON that project_create and project_save answer with: the manifest with its mod's files left
/// out. They are the files the page sent, stored unchanged, so the page puts them back in itself
/// (ui/src/bridge/bridge.ts) rather than have the whole mod sent back and parsed again.
std::string written_project_json(records::DesktopLocalProjectManifest m);
/// The same, with the folder report as "folder" when there is one. Where the folder kept its own content (a
/// file taken in, a conflict), the report carries it.
std::string saved_project_json(SavedProject saved);
struct OpenedProject {
  records::DesktopLocalProjectManifest manifest;
  std::optional<std::string> notice;    // what the page shows beside the project (a stopped save ignored, files
                                        // that could not be read)
  records::DesktopFolderReport folder;  // the base of each file read, and what could not be read
};
/// Opens the project: the manifest as shown, and what the page is told beside it.
OpenedProject open_project(const records::DesktopProjectOpenPayload& payload);
records::DesktopLocalProjectManifest project_open(const records::DesktopProjectOpenPayload& payload);
/// The compact JSON of open_project: the manifest, with the notice as "openNotice" when there is one. The
/// memory the open used is handed back before the answer goes.
std::string project_open_json(const records::DesktopProjectOpenPayload& payload);
/// The files whose folder content differs from the bases given (changed, removed) and those the bases do not name
/// (added outside), each with the folder's content and digest; `paths` limits the look. Writes nothing.
/// Makes the folder `payload.path`, which holds a mod this program did not create, a project as it is: its
/// files read (never written), its loader, game version, mod id and name taken from them where they say so, the
/// manifest and a first snapshot written beside them. Answers as an open does. Refuses a folder that is already
/// a project.
OpenedProject adopt_folder(const records::DesktopProjectAdoptPayload& payload);
std::string project_adopt_folder_json(const records::DesktopProjectAdoptPayload& payload);

records::DesktopFolderReport project_read_folder_changes(const records::DesktopProjectFolderChangesPayload& payload);

/// Watches the project folder `payload.path` for changes made outside (kProjectFolderChangedEvent), in place of
/// the folder watched before; a blank path stops watching and answers false.
bool project_watch_folder(ProjectWatch& watch, core::AppHandle& app, const records::DesktopProjectOpenPayload& payload);
records::DesktopProjectSnapshotList project_list_snapshots(const records::DesktopProjectOpenPayload& payload);
/// The compact JSON of project_list_snapshots: each listed snapshot without its mod.
std::string project_list_snapshots_json(const records::DesktopProjectOpenPayload& payload);
std::optional<records::DesktopLocalProjectSnapshot> project_read_snapshot(
    const records::DesktopProjectSnapshotReadPayload& payload);
records::DesktopRecentProjectsStore project_list_recent();
/// The chosen folder's path text, or nullopt when the user cancelled.
std::optional<std::string> project_pick_folder(core::AppHandle& app);
std::optional<std::string> project_pick_workspace(core::AppHandle& app);
/// True when the file manager showed the path; false when it does not exist or the file manager failed.
bool project_reveal_in_explorer(const records::DesktopRevealPathPayload& payload);

}  // namespace velkor::projects
