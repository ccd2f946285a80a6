#include "projects/project_watch.h"

#include <utility>

#include "projects/file_bases.h"
#include "records/codec.h"
#include "records/project_records.h"

namespace velkor::projects {
namespace fs = std::filesystem;

std::vector<std::string> outside_changes(const fs::path& root, std::vector<std::string> paths) {
  std::vector<std::string> kept;
  kept.reserve(paths.size());
  for (std::string& path : paths) {
    if (lies_outside_mod(root, path) || stands_as_known(root, path)) continue;
    kept.push_back(std::move(path));
  }
  return kept;
}

ProjectWatch::~ProjectWatch() { stop(); }

void ProjectWatch::watch(core::AppHandle& app, const fs::path& root, const std::string& page_path) {
  std::lock_guard guard(mutex_);
  if (watch_ && root == root_ && page_path == page_path_) return;
  // The old watch stops first: its destructor waits for its thread, whose listener never takes this lock.
  watch_.reset();
  root_.clear();
  page_path_.clear();
  watch_ = std::make_unique<platform::FolderWatch>(
      root, [root](std::string_view folder) { return is_outside_mod(root, folder); },
      [&app, root, page_path](platform::FolderChanges changes) {
        records::DesktopProjectFolderChangedEvent event;
        event.path = page_path;
        event.overflow = changes.overflow;
        event.paths = outside_changes(root, std::move(changes.paths));
        if (event.paths.empty() && !event.overflow) return;
        app.emit(kProjectFolderChangedEvent, records::to_compact_json(event));
      });
  root_ = root;
  page_path_ = page_path;
}

void ProjectWatch::stop() noexcept {
  std::unique_ptr<platform::FolderWatch> old;
  {
    std::lock_guard guard(mutex_);
    old = std::move(watch_);
    root_.clear();
    page_path_.clear();
  }
}

}  // namespace velkor::projects
