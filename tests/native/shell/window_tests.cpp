// The window under a real display: a fixture page calls commands, listens to an event, asks window
// questions and reports what it saw through the bridge.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <optional>
#include <thread>

#include "records/json.h"
#include "shell/shell.h"

namespace velkor::shell {
const std::vector<EmbeddedAsset>& window_fixture_assets();
}

namespace {

using namespace velkor;
using namespace velkor::shell;

struct Marker {};

TEST(Builder, RefusesASecondManagedValueOfTheSameType) {
  Builder builder;
  builder.manage(std::make_shared<Marker>());
  try {
    builder.manage(std::make_shared<Marker>());
    FAIL() << "accepted twice";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "state for type '(anonymous namespace)::Marker' is already being managed");
  }
}

TEST(Window, PageTalksToTheShellThroughTheBridge) {
  Context context = build_generated_context(window_fixture_assets());
  context.data_folder = "/dados/velkor";  // handed to the page as the shell's data folder
  App* app = nullptr;
  std::optional<json::Value> report;
  std::vector<std::string> native_events;
  std::vector<RunEvent> run_events;
  int setups = 0;
  bool setup_on_main = false;
  const auto main_thread = std::this_thread::get_id();

  Builder builder;
  builder.manage(std::make_shared<Marker>());
  builder.setup([&](App& a) {
    ++setups;
    setup_on_main = std::this_thread::get_id() == main_thread;
    EXPECT_NE(a.state<Marker>(), nullptr);
    a.listen("test://progress", [&](std::string_view payload) { native_events.emplace_back(payload); });
  });
  builder.invoke_handler([&](AppHandle& invoked_on, Invocation&& call) {
    EXPECT_EQ(&invoked_on, static_cast<AppHandle*>(app));
    if (call.command == "ping") {
      const std::int64_t n = call.args.find("n")->as_int();
      // Answer from a worker, after an event: the page must see the event first.
      std::thread([&invoked_on, n, resolve = std::move(call.resolve)] {
        invoked_on.emit("test://progress", R"({"step":1})");
        resolve(std::to_string(n + 1));
      }).detach();
      return true;
    }
    if (call.command == "fail") {
      call.reject("Falha: ação não concluída");
      return true;
    }
    if (call.command == "echo") {
      call.resolve(json::to_compact(call.args));
      return true;
    }
    if (call.command == "report") {
      report = call.args;
      call.resolve("null");
      return true;
    }
    return false;
  });
  std::unique_ptr<App> built = builder.build(std::move(context));
  app = built.get();
  EXPECT_EQ(app->package_version(), "0.6.4");

  // Should the page never report, end the loop rather than hang.
  const guint watchdog = g_timeout_add_seconds(
      60,
      [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  const int status = app->run([&](App&, RunEvent event) { run_events.push_back(event); });
  g_source_remove(watchdog);

  EXPECT_EQ(status, 0);
  EXPECT_EQ(setups, 1);
  EXPECT_TRUE(setup_on_main);
  EXPECT_EQ(run_events, (std::vector<RunEvent>{RunEvent::Ready, RunEvent::ExitRequested, RunEvent::Exit}));
  ASSERT_TRUE(report.has_value()) << "the page never reported";
  const json::Value& r = *report;
  SCOPED_TRACE(json::to_compact(r));
  ASSERT_EQ(r.find("error"), nullptr);

  const json::Value expected_seen = json::parse(R"([{"event":{"step":1}},{"answer":42}])");
  EXPECT_EQ(*r.find("seen"), expected_seen);
  EXPECT_EQ(native_events, std::vector<std::string>{R"({"step":1})"});
  EXPECT_EQ(r.find("notFound")->as_string(), "Command Ping not found");
  EXPECT_EQ(r.find("failed")->as_string(), "Falha: ação não concluída");
  EXPECT_EQ(*r.find("noArgs"), json::Value(json::Object{}));
  EXPECT_EQ(*r.find("maximized"), json::Value(false));
  EXPECT_EQ(*r.find("shell"), json::parse(R"({"name":"VelkorShell","platform":"linux","version":"0.6.4",)"
                                          R"("dataFolder":"/dados/velkor"})"));
  EXPECT_NE(r.find("userAgent")->as_string().find("VelkorShell"), std::string::npos);
  EXPECT_EQ(*r.find("found"), json::parse(R"({"status":200,"type":"application/json","body":{"fixture":true}})"));
  EXPECT_EQ(r.find("missing")->as_int(), 404);
  // The page's documents carry the content security policy (its scripts only from its own origin); an
  // inline script does not run.
  EXPECT_NE(r.find("documentPolicy")->as_string().find("script-src 'self'"), std::string::npos);
  EXPECT_EQ(*r.find("scriptPolicy"), json::Value(nullptr));
  EXPECT_EQ(*r.find("inlineRan"), json::Value(false));
  // The message handler lives in the relay's own world, out of the page's reach.
  EXPECT_EQ(*r.find("messageHandlerVisible"), json::Value(false));
  // Navigating the main frame away from the program's page is ignored.
  EXPECT_EQ(r.find("location")->as_string(), "velkor-app://localhost/index.html");
}

}  // namespace
