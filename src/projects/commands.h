#pragma once
// Bodies of the project commands. Each takes its already-read arguments and answers its value, or throws
// velkor::base::Failure whose text goes to the page unchanged.

#include <optional>
#include <string>

#include "core/window_port.h"
#include "projects/snapshots.h"
#include "records/project_records.h"

namespace velkor::projects {

records::DesktopLocalProjectManifest project_create(const records::DesktopProjectCreatePayload& payload);
records::DesktopLocalProjectManifest project_save(const records::DesktopProjectSavePayload& payload);
/// The same save, taking the mod from `payload` instead of copying it.
records::DesktopLocalProjectManifest project_save(records::DesktopProjectSavePayload&& payload);
/// The compact JSON that project_create and project_save answer with: the manifest with its mod's files left
/// out. They are the files the page sent, stored unchanged, so the page puts them back in itself
/// (ui/src/bridge/bridge.ts) rather than have the whole mod sent back and parsed again.
std::string written_project_json(records::DesktopLocalProjectManifest m);
struct OpenedProject {
  records::DesktopLocalProjectManifest manifest;
  std::optional<std::string> notice;  // what the page shows beside the project (a stopped save ignored)
};
/// Opens the project: the manifest as shown, and what the page is told beside it.
OpenedProject open_project(const records::DesktopProjectOpenPayload& payload);
records::DesktopLocalProjectManifest project_open(const records::DesktopProjectOpenPayload& payload);
/// The compact JSON of open_project: the manifest, with the notice as "openNotice" when there is one. The
/// memory the open used is handed back before the answer goes.
std::string project_open_json(const records::DesktopProjectOpenPayload& payload);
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
