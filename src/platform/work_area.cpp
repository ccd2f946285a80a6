#include "platform/work_area.h"

#include <set>
#include <system_error>

#include "platform/files.h"

namespace velkor::platform {

namespace fs = std::filesystem;

namespace {

const fs::path::string_type& lock_suffix() {
  static const fs::path::string_type suffix = fs::path(".lock").native();
  return suffix;
}

fs::path with_lock_suffix(const fs::path& path) {
  fs::path::string_type text = path.native();
  text += lock_suffix();
  return fs::path(text);
}

// The parent's own lock file, beside it.
fs::path area_lock_file(const fs::path& parent) {
  fs::path folder = parent;
  if (!folder.has_filename()) folder = folder.parent_path();  // a trailing separator
  return with_lock_suffix(folder);
}

}  // namespace

fs::path claim_file(const fs::path& folder) { return with_lock_suffix(folder); }

WorkClaim::WorkClaim(fs::path folder, FileLock lock) noexcept : folder_(std::move(folder)), lock_(std::move(lock)) {}

void WorkClaim::release() noexcept {
  if (!lock_) return;
  lock_.reset();
  std::error_code ignored;
  fs::remove(claim_file(folder_), ignored);
}

WorkArea::WorkArea(fs::path parent, FileLock lock) noexcept : parent_(std::move(parent)), lock_(std::move(lock)) {}

WorkArea::WorkArea(const fs::path& parent)
    : WorkArea(parent, [&] {
        create_folders(parent);
        return FileLock::acquire(area_lock_file(parent));
      }()) {}

std::optional<WorkArea> WorkArea::existing(const fs::path& parent) {
  std::error_code ec;
  if (!fs::is_directory(parent, ec)) return std::nullopt;
  return WorkArea(parent, FileLock::acquire(area_lock_file(parent)));
}

WorkClaim WorkArea::create(const fs::path& name) {
  const fs::path folder = parent_ / name;
  FileLock lock = FileLock::acquire(claim_file(folder));
  try {
    create_folders(folder);
  } catch (...) {
    lock.release();
    std::error_code ignored;
    fs::remove(claim_file(folder), ignored);
    throw;
  }
  return WorkClaim(folder, std::move(lock));
}

std::vector<fs::path> WorkArea::leftovers(std::string_view prefix) const {
  const fs::path::string_type start = fs::path(prefix).native();
  const fs::path::string_type& suffix = lock_suffix();
  std::set<fs::path> items;
  std::error_code ec;
  for (fs::directory_iterator it(parent_, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path::string_type name = it->path().filename().native();
    if (!name.starts_with(start)) continue;
    // A lock file stands for its folder, whether or not that is still there.
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
      items.insert(parent_ / fs::path(name.substr(0, name.size() - suffix.size())));
    } else {
      items.insert(it->path());
    }
  }
  std::vector<fs::path> unclaimed;
  for (const fs::path& item : items) {
    if (!FileLock::is_held(claim_file(item))) unclaimed.push_back(item);
  }
  return unclaimed;
}

void remove_leftover(const fs::path& folder) noexcept {
  try {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::remove(claim_file(folder), ignored);
  } catch (...) {
  }
}

}  // namespace velkor::platform
