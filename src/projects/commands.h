#pragma once
// Bodies of the project commands. Each takes its already-read arguments and answers its value, or throws
// velkor::base::Failure whose text goes to the page unchanged.

#include <optional>
#include <string>

#include "core/window_port.h"
#include "records/project_records.h"

namespace velkor::projects {

records::DesktopLocalProjectManifest project_create(const records::DesktopProjectCreatePayload& payload);
records::DesktopLocalProjectManifest project_save(const records::DesktopProjectSavePayload& payload);
/// The same save, taking the mod from `payload` instead of copying it.
records::DesktopLocalProjectManifest project_save(records::DesktopProjectSavePayload&& payload);
records::DesktopLocalProjectManifest project_open(const records::DesktopProjectOpenPayload& payload);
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

inline constexpr std::size_t kMaxListedSnapshots = 240;

}  // namespace velkor::projects
