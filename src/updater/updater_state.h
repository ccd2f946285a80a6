#pragma once
// The updater's slice of the application state.

#include <atomic>
#include <optional>

#include "base/sync.h"
#include "updater/pending_update.h"

namespace velkor::updater {

struct UpdaterState {
  base::Guarded<std::optional<bool>> install_mode;  // true = reinstall, false = update
  base::Guarded<std::optional<PendingUpdate>> pending_update;
  std::atomic<bool> install_on_quit{false};
};

}  // namespace velkor::updater
