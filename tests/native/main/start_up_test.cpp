// The start-up callbacks: deep-link events, second starts and the exit event.

#include <gtest/gtest.h>

#include <cstdlib>

#include "main/run_app.h"
#include "support/fake_app.h"

namespace velkor::app {
namespace {

constexpr const char* kCallback = "velkor://auth/callback?code=1";

TEST(DeepLinkEvent, OnlyAnArrayOfUrlsIsHandedOnAndOnlyCallbacksAreKept) {
  struct Case {
    const char* payload;
    std::size_t events;
  };
  const Case cases[] = {
      {R"("velkor://auth/callback?code=1")", 0},                          // a single string
      {R"({"url":"velkor://auth/callback?code=1"})", 0},                  // an object
      {R"(["velkor://auth/callback?code=1","not a url"])", 0},            // one element is no URL
      {R"(["velkor://auth/callback?code=1",7])", 0},                      // one element is no text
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
