// The window under a real display: a fixture page calls commands, listens to an event, asks window
// questions and reports what it saw through the bridge.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <functional>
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

// Every widget below the program's windows, internal children (the web view's script dialog) included.
void for_each_widget(GtkWidget* widget, const std::function<void(GtkWidget*)>& visit) {
  visit(widget);
  if (!GTK_IS_CONTAINER(widget)) return;
  gtk_container_forall(
      GTK_CONTAINER(widget),
      +[](GtkWidget* child, gpointer data) {
        const auto& v = *static_cast<const std::function<void(GtkWidget*)>*>(data);
        for_each_widget(child, v);
      },
      const_cast<std::function<void(GtkWidget*)>*>(&visit));
}

void for_each_window_widget(const std::function<void(GtkWidget*)>& visit) {
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) for_each_widget(GTK_WIDGET(item->data), visit);
  g_list_free(toplevels);
}

// Watches for the page's prompt: once its message shows, waits one more tick (the shell retitles the dialog
// when the loop is next idle), takes down the dialog's texts and presses its OK button.
struct PromptWatch {
  std::string message;
  std::vector<std::string> labels;
  bool seen = false;
  bool answered = false;
  guint source = 0;

  void start() {
    source = g_timeout_add(
        50,
        +[](gpointer data) -> gboolean {
          auto* self = static_cast<PromptWatch*>(data);
          if (self->answered) return G_SOURCE_REMOVE;
          bool showing = false;
          for_each_window_widget([&](GtkWidget* w) {
            if (GTK_IS_LABEL(w) && gtk_widget_is_visible(w) && self->message == gtk_label_get_text(GTK_LABEL(w)))
              showing = true;
          });
          if (!showing) return G_SOURCE_CONTINUE;
          if (!self->seen) {
            self->seen = true;
            return G_SOURCE_CONTINUE;
          }
          GtkWidget* ok = nullptr;
          for_each_window_widget([&](GtkWidget* w) {
            if (GTK_IS_LABEL(w) && gtk_widget_is_visible(w))
              self->labels.emplace_back(gtk_label_get_text(GTK_LABEL(w)));
            if (GTK_IS_BUTTON(w) && gtk_widget_is_visible(w)) {
              const gchar* label = gtk_button_get_label(GTK_BUTTON(w));
              if (label != nullptr && std::string_view(label).find("OK") != std::string_view::npos) ok = w;
            }
          });
          self->answered = true;
          if (ok != nullptr) gtk_button_clicked(GTK_BUTTON(ok));
          self->source = 0;
          return G_SOURCE_REMOVE;
        },
        this);
  }
  ~PromptWatch() {
    if (source != 0) g_source_remove(source);
  }
};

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
  PromptWatch prompt;
  prompt.message = "Nome do projeto?";
  prompt.start();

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
  // The page's prompt is WebKit's own dialog, titled with the program's name rather than "JavaScript - …",
  // and its OK answers the typed default.
  EXPECT_TRUE(prompt.answered) << "the prompt never showed";
  EXPECT_NE(std::find(prompt.labels.begin(), prompt.labels.end(), "Velkor Desktop"), prompt.labels.end())
      << testing::PrintToString(prompt.labels);
  for (const std::string& label : prompt.labels) EXPECT_EQ(label.rfind("JavaScript", 0), std::string::npos) << label;
  EXPECT_EQ(*r.find("prompted"), json::Value("meu-mod"));
  EXPECT_EQ(*r.find("shell"), json::parse(R"({"name":"VelkorShell","platform":"linux","version":"0.6.4",)"
                                          R"("dataFolder":"/dados/velkor","pageRestarted":false})"));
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
