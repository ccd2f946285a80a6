// Install at exit: the launcher acts only when asked, clears the request and the mode, and keeps the
// pending update; until the installer comes with the updater it says so on the standard error stream.

#include "updater/install_at_exit.h"

#include <gtest/gtest.h>

namespace velkor::updater {
namespace {

TEST(InstallAtExit, ActsOnlyWhenAskedAndOnlyOnce) {
  struct Case {
    bool asked;
    bool pending;
    const char* error_line;  // what the standard error stream receives
  };
  const Case cases[] = {
      {false, true, ""},
      {true, false, ""},
      {true, true, "UPDATER_INSTALL_LAUNCH_FAILED: a instalação ao sair ainda não está disponível nesta versão.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "asked " << c.asked << ", pending " << c.pending);
    UpdaterState state;
    state.install_on_quit.store(c.asked);
    *state.install_mode.lock() = false;
    if (c.pending) {
      PendingUpdate update;
      update.version = "0.7.0";
      update.installer_url = "https://example.test/setup.exe";
      *state.pending_update.lock() = update;
    }

    testing::internal::CaptureStderr();
    launch_pending_installer(state);
    launch_pending_installer(state);  // a second exit event finds nothing to do
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error_line);

    EXPECT_FALSE(state.install_on_quit.load());
    EXPECT_EQ(state.install_mode.lock()->has_value(), !c.asked);  // the mode is taken only when asked
    EXPECT_EQ(state.pending_update.lock()->has_value(), c.pending);
  }
}

}  // namespace
}  // namespace velkor::updater
