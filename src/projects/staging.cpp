#include "projects/staging.h"

#include <cerrno>
#include <system_error>

#include "base/failure.h"
#include "base/path_text.h"
#include "platform/random.h"
#include "projects/layout.h"
#include "projects/mod_files.h"

namespace velkor::projects {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempPrefix = ".write-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kUuidLength = 36;

}  // namespace

std::string temporary_name() { return std::string(kTempPrefix) + platform::random_uuid() + std::string(kTempSuffix); }

bool is_temporary_name(std::string_view name) {
  if (name.size() != kTempPrefix.size() + kUuidLength + kTempSuffix.size()) return false;
  if (name.substr(0, kTempPrefix.size()) != kTempPrefix ||
      name.substr(name.size() - kTempSuffix.size()) != kTempSuffix) {
    return false;
  }
  for (const char c : name.substr(kTempPrefix.size(), kUuidLength)) {
    if (!(c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void remove_leftover_temporaries(const fs::path& root) noexcept {
  const fs::path meta = layout::meta_folder(root);
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(meta, ec))) return;  // never through a linked metadata folder
  fs::directory_iterator it(meta, ec);
  if (ec) return;
  std::vector<fs::path> leftovers;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (!is_temporary_name(it->path().filename().string())) continue;
    std::error_code entry_ec;
    if (fs::is_regular_file(it->symlink_status(entry_ec)) && !entry_ec) leftovers.push_back(it->path());
  }
  for (const fs::path& leftover : leftovers) {
    try {
      platform::remove_file(leftover);
    } catch (const base::Failure&) {
      // Left for the next save.
    }
  }
}

StagingArea::StagingArea(const fs::path& root, const ContainedFolder& contained) : meta_(layout::meta_folder(root)) {
  const std::string probe = std::string(layout::kMetaFolder) + "/" + temporary_name();
  if (!contained.contains(probe)) throw base::Failure("Caminho inseguro detectado: " + base::path_text(meta_));
  const platform::FolderHandle top = platform::FolderHandle::open_root(root);
  made_meta_ = top.kind(layout::kMetaFolder) == platform::EntryKind::None;
  try {
    meta_folder_.emplace(top.open_folder(layout::kMetaFolder, true));
  } catch (const platform::FileError& error) {
    if (platform::is_refused_link(error)) throw base::Failure("Caminho inseguro detectado: " + base::path_text(meta_));
    throw;
  }
}

fs::path StagingArea::held_target(const fs::path& target) {
  const fs::path parent = target.parent_path();
  const std::string name = base::path_text(target.filename());
  if (parent == meta_) return meta_folder_->stable_path(name);
  if (parent == meta_ / layout::kSnapshotsFolder) {
    if (!snapshots_folder_) {
      try {
        snapshots_folder_.emplace(meta_folder_->open_folder(layout::kSnapshotsFolder, true));
      } catch (const platform::FileError& error) {
        if (platform::is_refused_link(error)) {
          throw base::Failure("Caminho inseguro detectado: " + base::path_text(parent));
        }
        throw;
      }
    }
    return snapshots_folder_->stable_path(name);
  }
  return target;
}

StagingArea::~StagingArea() {
  for (const auto& staged : pending_) {
    try {
      platform::remove_file(fs::path(staged));
    } catch (...) {
    }
  }
  snapshots_folder_.reset();
  meta_folder_.reset();  // a held folder cannot be removed on Windows
  if (made_meta_) {
    try {
      platform::remove_empty_folder(meta_);
    } catch (...) {
      // Something else lives there now: it stays.
    }
  }
}

fs::path StagingArea::stage(std::string_view bytes, platform::Flush flush) {
  fs::path staged = meta_folder_->stable_path(temporary_name());
  platform::write_new_file(staged, bytes, flush);
  pending_.insert(staged.native());
  return staged;
}

fs::path StagingArea::stage_written(const std::function<void(platform::NewFile&)>& fill, platform::Flush flush) {
  fs::path staged = meta_folder_->stable_path(temporary_name());
  platform::NewFile file(staged);
  fill(file);
  file.finish(flush);
  pending_.insert(staged.native());
  return staged;
}

void StagingArea::flush() const {
  if (!pending_.empty()) platform::flush_file_system(meta_);
}

void StagingArea::forget(const fs::path& staged) { pending_.erase(staged.native()); }

void StagingArea::publish_replacing(const fs::path& staged, const fs::path& given_target) {
  const fs::path target = held_target(given_target);
  try {
    platform::move_replacing(staged, target);
  } catch (const platform::FileError& error) {
    if (error.code() != EXDEV) throw;
    // The target lies on another file system (a mount inside the folder): the bytes are staged again beside
    // the target, where the rename is possible.
    const fs::path beside = target.parent_path() / temporary_name();
    platform::write_new_file(beside, platform::read_file(staged), platform::Flush::Now);
    try {
      platform::move_replacing(beside, target);
    } catch (...) {
      std::error_code ec;
      fs::remove(beside, ec);
      throw;
    }
    platform::remove_file(staged);
  }
  forget(staged);
}

bool StagingArea::publish_if_absent(const fs::path& staged, const fs::path& target) {
  if (!platform::move_if_absent(staged, held_target(target))) return false;
  forget(staged);
  return true;
}

}  // namespace velkor::projects
