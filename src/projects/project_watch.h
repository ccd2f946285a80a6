#pragma once
// The watch of the open project's folder. Whatever another program changes there (an IDE, git, a script) is named
// to the page in "velkor://project-folder-changed", which then looks at those paths against its bases
// (project_read_folder_changes). What this program wrote itself, and the folders that hold no file of the mod,
// are left out.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/window_port.h"
#include "platform/folder_watch.h"

namespace velkor::projects {

inline constexpr std::string_view kProjectFolderChangedEvent = "velkor://project-folder-changed";

/// The changed paths of a batch that the page is told of: those below folders of the mod, and not standing as
/// this program last wrote or read them. Kept in order.
std::vector<std::string> outside_changes(const std::filesystem::path& root, std::vector<std::string> paths);

/// One watched project folder at a time.
class ProjectWatch {
 public:
  ProjectWatch() = default;
  ~ProjectWatch();
  ProjectWatch(const ProjectWatch&) = delete;
  ProjectWatch& operator=(const ProjectWatch&) = delete;

  /// Watches the project folder `root`, in place of the one watched before; its events carry `page_path`, the
  /// folder as the page names it. Watching the folder already watched keeps its watch. Throws Failure when the
  /// folder cannot be watched (then nothing is watched).
  void watch(core::AppHandle& app, const std::filesystem::path& root, const std::string& page_path);
  /// Stops watching; once it returns, no event of the watch is sent any more.
  void stop() noexcept;

 private:
  std::mutex mutex_;
  std::filesystem::path root_;
  std::string page_path_;
  std::unique_ptr<platform::FolderWatch> watch_;
};

/// The projects' slice of the application state.
struct ProjectsState {
  ProjectWatch project_watch;
};

}  // namespace velkor::projects
