#include "core/callback.h"
#include "core_fixture.h"

namespace velkor::core {
namespace {

TEST(OAuthCallback, AcceptsSignInCallbacksInTheirNormalisedForm) {
  const std::pair<std::string, std::string> accepted[] = {
      {"velkor://auth/callback?code=1", "velkor://auth/callback?code=1"},
      {"VELKOR://auth/callback?code=1", "velkor://auth/callback?code=1"},
      {"  VeLkOr://auth/callback?code=1 \n", "velkor://auth/callback?code=1"},
      {"velkor://AUTH/CallBack?state=x", "velkor://AUTH/CallBack?state=x"},
      {"velkor:auth/callback?code=1", "velkor:auth/callback?code=1"},
      {"velkor:///auth/callback?code=1", "velkor:///auth/callback?code=1"},
      {"velkor:/Auth/Callback?error=denied", "velkor:/Auth/Callback?error=denied"},
      {"velkor://auth//callback?code=1", "velkor://auth//callback?code=1"},
      {"velkor://auth/callback?x=1&handoff=h", "velkor://auth/callback?x=1&handoff=h"},
      {"velkor://auth/callback?desktop_handoff=%20h%20#frag", "velkor://auth/callback?desktop_handoff=%20h%20#frag"},
      {"velkor://auth/callback?code=&code=2", "velkor://auth/callback?code=&code=2"},
      {"velkor://auth/callback?a=b&state=1+2", "velkor://auth/callback?a=b&state=1+2"},
      {"velkor://auth/callback?%63ode=1", "velkor://auth/callback?%63ode=1"},  // query names are decoded
      {"velkor://auth/callback?code=%2B", "velkor://auth/callback?code=%2B"},  // an escaped "+" is no space
  };
  for (const auto& [text, normalized] : accepted) EXPECT_EQ(accept_oauth_callback(text), normalized) << text;
}

TEST(OAuthCallback, IgnoresEverythingElse) {
  const std::string ignored[] = {
      "velkor://auth/callback/?code=1",  // trailing slash
      "velkor://auth/callback",          // no query
      "velkor://auth/callback?",
      "velkor://auth/callback?code=",
      "velkor://auth/callback?code=%20",
      "velkor://auth/callback?code=+",
      "velkor://auth/callback?code=%C2%A0",
      "velkor://auth/callback?CODE=1",
      "velkor://auth/callback?other=1#code=1",
      "velkor://other/callback?code=1",
      "velkor://auth/cb?code=1",
      "velkor://auth/%63allback?code=1",  // escapes are not decoded in the path
      "velkor:auth/callback/x?code=1",
      "velkor:/callback?code=1",
      "http://auth/callback?code=1",
      "velkorx://auth/callback?code=1",
      "not a url",
      "   ",
      "",
      "::",
  };
  for (const std::string& text : ignored) EXPECT_EQ(accept_oauth_callback(text), std::nullopt) << text;
}

TEST(OAuthCallback, SlotKeepsTheLastAndEveryCallbackIsAnnounced) {
  testing::RecordingApp app;
  AuthState state;
  handle_deep_link_url(app, state, "/usr/bin/velkor-desktop");
  handle_deep_link_url(app, state, "velkor://auth/callback?code=");
  EXPECT_TRUE(app.events().empty());

  handle_deep_link_url(app, state, "VELKOR://auth/callback?code=1");
  handle_deep_link_url(app, state, "velkor://auth/callback?code=2");
  const auto events = app.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "velkor://oauth-callback");
  EXPECT_EQ(events[0].payload, "\"velkor://auth/callback?code=1\"");
  EXPECT_EQ(events[1].payload, "\"velkor://auth/callback?code=2\"");
  EXPECT_EQ(auth_consume_pending_oauth_callback(state), "velkor://auth/callback?code=2");
  EXPECT_EQ(auth_consume_pending_oauth_callback(state), std::nullopt);
}

TEST(OAuthCallback, DamagedSlotStillAnnouncesButCannotBeRead) {
  testing::RecordingApp app;
  AuthState state;
  EXPECT_THROW(state.pending_oauth_callback.with([](std::optional<std::string>&) { throw std::runtime_error("x"); }),
               std::runtime_error);
  handle_deep_link_url(app, state, "velkor://auth/callback?code=1");
  EXPECT_EQ(app.events().size(), 1u);
  EXPECT_EQ(testing::failure_text([&] { auth_consume_pending_oauth_callback(state); }),
            "Falha ao ler callback OAuth pendente.");
}

TEST(OAuthCallback, NormalizeUrlNeedsAnAbsoluteUrl) {
  EXPECT_EQ(normalize_url("VELKOR://Auth/Callback?code=1"), "velkor://Auth/Callback?code=1");
  EXPECT_EQ(normalize_url("HTTPS://example.test/a"), "https://example.test/a");
  for (const char* text : {"::", "relative/path", "", "velkor://a b"})
    EXPECT_EQ(normalize_url(text), std::nullopt) << text;
}

}  // namespace
}  // namespace velkor::core
