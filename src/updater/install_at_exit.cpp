#include "updater/install_at_exit.h"

#include <cstdio>
#include <utility>

namespace velkor::updater {

void launch_pending_installer(UpdaterState& state) noexcept {
  if (!state.install_on_quit.exchange(false)) return;
  try {
    std::optional<PendingUpdate> pending = *state.pending_update.lock();
    std::optional<bool> mode = std::exchange(*state.install_mode.lock(), std::nullopt);
    (void)mode;
    if (!pending) return;
    // Scheduling the installer comes with the updater; until then nothing is started.
    std::fputs("UPDATER_INSTALL_LAUNCH_FAILED: a instalação ao sair ainda não está disponível nesta versão.\n", stderr);
  } catch (...) {
    std::fputs("UPDATER_INSTALL_LAUNCH_FAILED: erro interno.\n", stderr);
  }
}

}  // namespace velkor::updater
