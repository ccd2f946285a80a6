#include "projects/folder_lock.h"

#include <map>
#include <string>

namespace velkor::projects {
namespace fs = std::filesystem;

namespace {

std::shared_ptr<std::mutex> mutex_for(const fs::path& folder) {
  std::error_code ec;
  fs::path key = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec) key = folder.lexically_normal();
  // The native form, so that two spellings that the system tells apart keep two locks.
  fs::path::string_type text = key.native();
  while (text.size() > 1 && text.back() == fs::path::preferred_separator) text.pop_back();

  static std::mutex table_lock;
  static std::map<fs::path::string_type, std::weak_ptr<std::mutex>> table;
  const std::lock_guard guard(table_lock);
  // Entries whose folders nobody holds any more are dropped on the way.
  std::erase_if(table, [](const auto& item) { return item.second.expired(); });
  auto& slot = table[text];
  std::shared_ptr<std::mutex> mutex = slot.lock();
  if (!mutex) {
    mutex = std::make_shared<std::mutex>();
    slot = mutex;
  }
  return mutex;
}

}  // namespace

FolderLock::FolderLock(const fs::path& folder) : mutex_(mutex_for(folder)), guard_(*mutex_) {}

}  // namespace velkor::projects
