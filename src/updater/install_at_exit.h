#pragma once
// Installing a downloaded update when the program exits.

#include "updater/updater_state.h"

namespace velkor::updater {

/// Called on the event-loop thread when the loop ends. Does nothing unless `install_on_quit` is set;
/// otherwise clears it, takes the pending update and the mode, and schedules the installer. Never fails to
/// its caller; failures are written to the standard error stream.
void launch_pending_installer(UpdaterState& state) noexcept;

}  // namespace velkor::updater
