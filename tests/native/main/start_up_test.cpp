// The start-up callbacks: deep-link events, second starts and the exit event.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <thread>

#include "base/build_info.h"
#include "main/run_app.h"
#include "platform/work_area.h"
#include "shell/shell.h"
#include "support/fake_app.h"
#include "support/file_age.h"
#include "support/temp_folder.h"

namespace velkor::app {
namespace {

constexpr const char* kCallback = "velkor://auth/callback?code=1";

TEST(DeepLinkEvent, OnlyAnArrayOfUrlsIsHandedOnAndOnlyCallbacksAreKept) {
  struct Case {
    const char* payload;
    std::size_t events;
  };
  const Case cases[] = {
      {R"("velkor://auth/callback?code=1")", 0},                // a single string
      {R"({"url":"velkor://auth/callback?code=1"})", 0},        // an object
      {R"(["velkor://auth/callback?code=1","not a url"])", 0},  // one element is no URL
      {R"(["velkor://auth/callback?code=1",7])", 0},            // one element is no text
      {R"(not json)", 0},
      {R"([])", 0},
      {R"(["https://example.com/","velkor://auth/callback?code=1"])", 1},  // a URL that is no callback is ignored
      {R"(["velkor://auth/callback?code=1","velkor:auth/callback?state=x"])", 2},
  };
  for (const Case& c : cases) {
    testing::FakeApp app;
    AppState state;
    on_deep_link_event(app, state, c.payload);
    EXPECT_EQ(app.events().size(), c.events) << c.payload;
    for (const auto& event : app.events()) EXPECT_EQ(event.name, "velkor://oauth-callback");
  }
}

TEST(SecondInstance, ShowsTheWindowAndHandsEveryArgumentToTheCallbackHandler) {
  {
    testing::FakeApp app;
    AppState state;
    on_second_instance(app, state, {"/usr/bin/velkor-desktop", "--flag"});
    EXPECT_EQ(app.windows_shown(), 1);
    EXPECT_TRUE(app.events().empty());
    EXPECT_EQ(state.pending_oauth_callback.take(), std::nullopt);
  }
  {
    testing::FakeApp app;
    AppState state;
    on_second_instance(app, state, {"/usr/bin/velkor-desktop", kCallback});
    EXPECT_EQ(app.windows_shown(), 1);
    ASSERT_EQ(app.events().size(), 1u);
    EXPECT_EQ(app.events()[0].payload, std::string("\"") + kCallback + "\"");
    EXPECT_EQ(state.pending_oauth_callback.take(), kCallback);
  }
}

/// A running application as the setup hook sees it: managed state, launch deep links and listeners.
class FakeShell : public shell::App {
 public:
  FakeShell(std::shared_ptr<AppState> state, std::vector<std::string> current, bool current_fails = false)
      : state_(std::move(state)), current_(std::move(current)), current_fails_(current_fails) {}

  void emit(std::string_view event, std::string payload_json) noexcept override {
    handle_.emit(event, payload_json);
    auto found = listeners_.find(std::string(event));
    if (found != listeners_.end()) {
      for (const auto& listener : found->second) listener(payload_json);
    }
  }
  core::Dialogs& dialogs() override { return handle_.dialogs(); }
  std::string package_version() const override { return std::string(base::kVersion); }
  void show_main_window() noexcept override { handle_.show_main_window(); }
  void listen(std::string_view event, shell::EventListener listener) override {
    listeners_[std::string(event)].push_back(std::move(listener));
  }
  std::vector<std::string> deep_link_current() override {
    if (current_fails_) throw std::runtime_error("deep links unavailable");
    return current_;
  }
  int run(shell::RunHandler) override { return 0; }

  testing::FakeApp handle_;

 protected:
  std::shared_ptr<void> state_erased(std::type_index type) const override {
    return type == std::type_index(typeid(AppState)) ? state_ : nullptr;
  }

 private:
  std::shared_ptr<AppState> state_;
  std::vector<std::string> current_;
  bool current_fails_;
  std::map<std::string, std::vector<shell::EventListener>> listeners_;
};

TEST(SetupHook, LaunchLinksReachTheSlotAndLaterLinksAreHeard) {
  // The hook also starts the clean-up: keep it away from any real data folder (the variable stays set, as
  // the clean-up may still be reading it after the test).
  testing::TempFolder data;
  const testing::ScopedEnv data_folder("LOCALAPPDATA", data.path().string());
  auto state = std::make_shared<AppState>();
  FakeShell app(state, {"velkor://auth/callback?code=launch", "velkor://other?code=1"});
  app_setup_hook(app);
  // The launch callback is stored (its event had no page to reach); the other link is ignored.
  ASSERT_EQ(app.handle_.events().size(), 1u);
  EXPECT_EQ(state->pending_oauth_callback.take(), "velkor://auth/callback?code=launch");

  app.emit("deep-link://new-url", R"(["velkor://auth/callback?code=later"])");
  EXPECT_EQ(state->pending_oauth_callback.take(), "velkor://auth/callback?code=later");

  // A deep-link plug-in that fails is ignored; the listener is registered all the same.
  auto other_state = std::make_shared<AppState>();
  FakeShell failing(other_state, {}, true);
  app_setup_hook(failing);
  failing.emit("deep-link://new-url", R"(["velkor://auth/callback?code=2"])");
  EXPECT_EQ(other_state->pending_oauth_callback.take(), "velkor://auth/callback?code=2");
}

TEST(SetupHook, StartsTheCleanUpOfWhatEarlierRunsLeftInTheBackground) {
  namespace fs = std::filesystem;
  testing::TempFolder data;
  const fs::path app_data = data / "VelkorAI";
  const fs::path old_log = app_data / "build-cache" / "logs" / "old.log";
  testing::write_bytes(old_log, "log");
  testing::age(old_log, 30 * 86400);
  // A killed download's staging folder and a failed build's workspace, each with its claim let go.
  const fs::path staging = app_data / "runtime" / "java-staging-1";
  const fs::path workspace = app_data / "build-cache" / "build-work" / "local-build-mymod-2";
  for (const fs::path& left : {staging, workspace}) {
    testing::write_bytes(left / "part", "left behind");
    testing::write_bytes(platform::claim_file(left), "");
  }
  // Work under way in another running copy of the program.
  const platform::WorkClaim download = platform::WorkArea(app_data / "runtime").create("java-staging-3");
  const platform::WorkClaim build =
      platform::WorkArea(app_data / "build-cache" / "build-work").create("local-build-x-4");
  const testing::ScopedEnv data_folder("LOCALAPPDATA", data.path().string());

  FakeShell app(std::make_shared<AppState>(), {});
  app_setup_hook(app);
  const auto gone = [](const fs::path& path) { return !fs::exists(fs::symlink_status(path)); };
  bool removed = false;
  for (int i = 0; i < 500 && !removed; ++i) {
    removed = gone(old_log) && gone(staging) && gone(platform::claim_file(staging)) && gone(workspace) &&
              gone(platform::claim_file(workspace));
    if (!removed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(removed);
  EXPECT_TRUE(fs::exists(download.folder()));
  EXPECT_TRUE(fs::exists(build.folder()));
}

TEST(ExitEvent, TheInstallerLauncherActsOnlyWhenAskedAndOnlyOnce) {
  AppState state;
  handle_run_event(state, shell::RunEvent::ExitRequested);
  handle_run_event(state, shell::RunEvent::Exit);
  EXPECT_FALSE(state.install_on_quit.load());

  state.install_on_quit.store(true);
  *state.install_mode.lock() = true;
  handle_run_event(state, shell::RunEvent::Ready);
  EXPECT_TRUE(state.install_on_quit.load());  // only the exit event is acted on
  handle_run_event(state, shell::RunEvent::Exit);
  EXPECT_FALSE(state.install_on_quit.load());
  EXPECT_EQ(*state.install_mode.lock(), std::nullopt);  // the mode was taken
}

}  // namespace
}  // namespace velkor::app
