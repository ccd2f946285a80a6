#include "platform/discard.h"

#include <system_error>
#include <thread>

namespace velkor::platform {

namespace fs = std::filesystem;

void discard(const fs::path& path) noexcept {
  std::error_code error;
  try {
    fs::path name(kDiscardedPrefix);
    name += path.filename();  // in the system's own form of names: no conversion to fail
    const fs::path doomed = path.parent_path() / name;
    fs::rename(path, doomed, error);
    if (error) {
      fs::remove_all(path, error);
      return;
    }
    try {
      std::thread([doomed] {
        std::error_code ignored;
        fs::remove_all(doomed, ignored);
      }).detach();
    } catch (...) {
      fs::remove_all(doomed, error);  // no thread to be had: remove it here
    }
  } catch (...) {
    // Only the name's own allocation can throw here; the path then stays where it is.
  }
}

void remove_discarded(const fs::path& folder) noexcept {
  std::error_code error;
  try {
    const fs::path::string_type prefix = fs::path(kDiscardedPrefix).native();
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      if (!it->path().filename().native().starts_with(prefix)) continue;
      std::error_code ignored;
      fs::remove_all(it->path(), ignored);
    }
  } catch (...) {
  }
}

}  // namespace velkor::platform
