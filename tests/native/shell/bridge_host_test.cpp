// The bridge host without a display: a fake window stands in for GTK, the test thread is the main thread,
// and the messages the host hands to the page are read back as JSON.

#include "shell/bridge_host.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <thread>

#include "records/json.h"
#include "shell/app_origin.h"
#include "support/fake_app.h"

namespace velkor::shell {
// Drives a BridgeHost with messages as a page would send them and checks its answers, its events
// and what it asks of the window. HostTest::start builds the host through a factory that creates
// both fakes and keeps plain pointers to them. A message goes in through send, while answers first
// runs the tasks waiting for the main thread and then takes what the view received. Work posted by
// the host therefore stays pending until a test pumps, which lets tests change the window or page
// in between. Several tests hold an Invocation to answer it late or from another thread.
const std::vector<EmbeddedAsset>& page_fixture_assets();
}

namespace {

using namespace velkor;
using namespace velkor::shell;

constexpr const char* kPage = "velkor-app://localhost/index.html";

class FakeWindow final : public Window {
 public:
  explicit FakeWindow(WindowEvents& host_events) : events(host_events) {}

  bool on_main_thread() const override { return std::this_thread::get_id() == main_thread; }
  MainThreadPoster main_thread_poster() const override {
    // The poster captures its own share of the queue, so a copy that outlives the window still has
    // a valid place to put tasks.
    return [queue = queue](MainTask task) {
      std::lock_guard lock(queue->mutex);
      queue->tasks.push_back(std::move(task));
    };
  }
  Dialogs& dialogs() override { return scripted; }
  bool has_window() const override { return window; }
  bool is_maximized() const override { return maximized; }
  void window_op(WindowOp op) override { ops.push_back(op); }
  void message_box(bool confirm, const std::string& text, std::function<void(bool)> answered) override {
    boxes.push_back({confirm, text});
    // The box stays unanswered until the test calls this function, and a second box would replace
    // the pending one.
    box_answer = std::move(answered);
  }
  void show_window() override { ++shown; }
  void open_external(const std::string& url) override { opened.push_back(url); }
  void show_as_configured() override { ++showings; }
  void run_loop() override {
    // The user closes the window at once.
    window = false;
    // The window is already marked as gone when the host hears of it, and run_loop then returns,
    // so a test that calls run does not block.
    events.window_closed();
  }

  /// Runs what other threads handed to the main thread, as the main loop would.
  void pump() {
    for (;;) {
      std::deque<MainTask> tasks;
      {
        std::lock_guard lock(queue->mutex);
        // Tasks are taken out under the lock but run after it is released: a task may post
        // another, and locking this mutex again on the same thread would deadlock. The outer loop
        // goes round until the queue is found empty, so tasks posted by tasks run in the same
        // pump.
        tasks.swap(queue->tasks);
      }
      if (tasks.empty()) return;
      for (auto& task : tasks) task();
    }
  }

  struct Queue {
    std::mutex mutex;
    std::deque<MainTask> tasks;
  };
  struct Box {
    bool confirm;
    std::string text;
  };

  WindowEvents& events;
  // Taken when the fake is built, so the thread that calls start counts as the main thread.
  std::thread::id main_thread = std::this_thread::get_id();
  std::shared_ptr<Queue> queue = std::make_shared<Queue>();
  velkor::testing::ScriptedDialogs scripted;
  bool window = true;
  bool maximized = false;
  std::vector<WindowOp> ops;
  std::vector<Box> boxes;
  std::function<void(bool)> box_answer;
  std::vector<std::string> opened;
  int shown = 0;
  int showings = 0;
};

class FakeView final : public WebView {
 public:
  explicit FakeView(WebViewEvents& host_events) : events(host_events) {}

  std::string_view app_origin() const override { return origin; }
  std::string current_page_address() const override { return address; }
  void deliver_to_page(std::vector<std::string> messages) override {
    // Parsing here makes a message that is not valid JSON fail the test at delivery. The order of
    // the messages is kept.
    for (const auto& message : messages) delivered.push_back(json::parse(message));
  }
  void load_page() override { ++loads; }
  // Just records the script: the address stays as it was, and the host is not told that a new page
  // has arrived.
  void reload_page(std::string page_script) override { reloaded_with.push_back(std::move(page_script)); }

  WebViewEvents& events;
  std::string_view origin = kAppOrigin;
  std::string address = kPage;
  std::vector<json::Value> delivered;
  int loads = 0;
  std::vector<std::string> reloaded_with;
};

// The defaults switch on the three plug-ins and drop no permission, so a test names what it takes
// away.
struct Options {
  bool dialogs = true;
  bool opener = true;
  bool deep_link = true;
  std::vector<std::string> drop_permissions;
};

/// A host over a fake window, with the program's context and plug-ins.
class HostTest : public ::testing::Test {
 protected:
  // Has to run before send or answers, because window and view are null until the host calls the
  // factory below.
  void start(InvokeHandler invoke, Options options = {}) {
    Context context = build_generated_context(page_fixture_assets());
    // The permission is removed from the generated context before the host is built, so the host
    // starts without it.
    for (const auto& drop : options.drop_permissions) std::erase(context.permissions, drop);
    BuilderSettings settings;
    settings.dialogs = options.dialogs;
    settings.opener = options.opener;
    settings.deep_link = options.deep_link;
    settings.invoke = std::move(invoke);
    settings.on_second_instance = [this](AppHandle& app, std::vector<std::string> args, std::string cwd) {
      second_starts.push_back({&app, std::move(args), std::move(cwd)});
    };
    host = std::make_unique<BridgeHost>(
        std::move(context), std::move(settings), std::vector<std::string>{}, nullptr,
        [this](WindowEvents& window_events, WebViewEvents& view_events, const WebViewSetup& setup) {
          EXPECT_NE(setup.page_script.find("__VELKOR_IPC__"), std::string::npos);
          auto made_window = std::make_unique<FakeWindow>(window_events);
          auto made_view = std::make_unique<FakeView>(view_events);
          // The host takes over both fakes through the Backend, so these plain pointers are good
          // for as long as the host lives.
          window = made_window.get();
          view = made_view.get();
          return Backend(std::move(made_window), std::move(made_view));
        });
  }

  /// A message from the page, then whatever the host answers by now.
  std::vector<json::Value> send(const std::string& text) {
    view->events.page_message(text);
    return answers();
  }
  std::vector<json::Value> answers() {
    window->pump();
    // The exchange leaves an empty list behind, so the next call returns new messages alone and a
    // test can check an exact count.
    return std::exchange(view->delivered, {});
  }

  static std::string kind_of(const json::Value& m) { return m.find("kind")->as_string(); }
  static std::string text_of(const json::Value& m) {
    // A rejection carries plain text under error, while a resolved value is turned into compact
    // JSON, so a resolved string would keep its quotes. A message with neither, such as an event,
    // gives an empty text.
    if (kind_of(m) == "reject") return m.find("error")->as_string();
    const json::Value* v = m.find("value");
    return v != nullptr ? json::to_compact(*v) : "";
  }

  struct SecondStart {
    AppHandle* app;
    std::vector<std::string> args;
    std::string cwd;
  };
  std::vector<SecondStart> second_starts;
  // Declared after second_starts and so destroyed before it, which keeps the list alive for as
  // long as the host's callback can write to it.
  std::unique_ptr<BridgeHost> host;
  FakeWindow* window = nullptr;
  FakeView* view = nullptr;
};

bool echo_handler(AppHandle&, Invocation&& call) {
  // Returning false says the command is unknown here, and the page then reads "Command Echo not
  // found". The comparison is exact, so Echo is not echo.
  if (call.command != "echo") return false;
  call.resolve(json::to_compact(call.args));
  return true;
}

TEST_F(HostTest, RequestsAreRoutedAndRefusalsCarryTheirTexts) {
  AppHandle* invoked_on = nullptr;
  start([&](AppHandle& app, Invocation&& call) {
    invoked_on = &app;
    // An exception from the handler reaches the page as a rejection with the exception's own text.
    if (call.command == "boom") throw std::runtime_error("exploded");
    return echo_handler(app, std::move(call));
  });
  struct Case {
    const char* message;
    const char* kind;
    const char* text;
  };
  const Case cases[] = {
      {R"({"kind":"invoke","id":1,"cmd":"echo","args":{"a":1}})", "resolve", R"({"a":1})"},
      {R"({"kind":"invoke","id":2,"cmd":"Echo"})", "reject", "Command Echo not found"},
      {R"({"kind":"invoke","id":3,"cmd":"boom"})", "reject", "exploded"},
      {R"({"kind":"window","id":4,"op":"isMaximized"})", "resolve", "false"},
      {R"({"kind":"window","id":5,"op":"minimize"})", "resolve", "null"},
      {R"({"kind":"invoke","id":6,"cmd":7})", "reject", "bridge message without a text `cmd`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const auto got = send(c.message);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(kind_of(got[0]), c.kind);
    EXPECT_EQ(text_of(got[0]), c.text);
  }
  EXPECT_EQ(invoked_on, static_cast<AppHandle*>(host.get()));
  // Asking isMaximized was answered without an operation on the window, so minimize is the one
  // recorded.
  EXPECT_EQ(window->ops, std::vector<WindowOp>{WindowOp::Minimize});
  // An answer's NUL characters stay in place.
  const auto echoed = send(R"({"kind":"invoke","id":10,"cmd":"echo","args":{"name":"a\u0000b"}})");
  ASSERT_EQ(echoed.size(), 1u);
  // The expected string is built with its length, since the NUL in the middle would otherwise end
  // it after a.
  EXPECT_EQ(echoed[0].find("value")->find("name")->as_string(), std::string("a\0b", 3));
  // Without an id nothing can be answered; alert and open have no answer.
  EXPECT_TRUE(send("{not json").empty());
  EXPECT_TRUE(send(R"({"kind":"open","url":"https://example.test/"})").empty());
  EXPECT_EQ(window->opened, std::vector<std::string>{"https://example.test/"});
  EXPECT_TRUE(send(R"({"kind":"alert","text":"oi"})").empty());
  ASSERT_EQ(window->boxes.size(), 1u);
  EXPECT_FALSE(window->boxes[0].confirm);

  // A document that is not the program's own page is not heard at all.
  view->address = "https://example.test/index.html";
  EXPECT_TRUE(send(R"({"kind":"invoke","id":7,"cmd":"echo"})").empty());
  // This address begins with the same characters as the program's origin, but its host goes on
  // after localhost. Comparing by prefix alone would let it through.
  view->address = "velkor-app://localhost.evil/index.html";
  EXPECT_TRUE(send(R"({"kind":"invoke","id":8,"cmd":"echo"})").empty());

  // The view's own origin is the one that counts: the Windows view serves the page from another.
  view->origin = kWindowsAppOrigin;
  view->address = "https://velkor.localhost/index.html";
  EXPECT_EQ(send(R"({"kind":"invoke","id":9,"cmd":"echo"})").size(), 1u);
  view->address = kPage;
  // The address that was heard at the start of the test is now refused, because the view reports a
  // different origin.
  EXPECT_TRUE(send(R"({"kind":"invoke","id":11,"cmd":"echo"})").empty());
}

TEST_F(HostTest, CallsWhoseArgumentsCannotBeReadAreRefusedUnderTheirId) {
  start(echo_handler);
  const auto got = send(R"({"kind":"invoke","cmd":"echo","args":{"payload":{"key":"k\ud800"}},"id":41})");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(kind_of(got[0]), "reject");
  EXPECT_EQ(got[0].find("id")->as_int(), 41);
  EXPECT_EQ(text_of(got[0]), "invalid args `payload` for command `echo`: unexpected end of hex escape");
}

TEST_F(HostTest, MailLinksThatAttachFilesAreNotOpened) {
  start(echo_handler);
  // The Attach parameter comes second and has a capital letter, yet the link is still dropped. The
  // same address with just a subject is opened.
  EXPECT_TRUE(send(R"({"kind":"open","url":"mailto:a@b.test?subject=x&Attach=/etc/passwd"})").empty());
  EXPECT_TRUE(send(R"({"kind":"open","url":"mailto:a@b.test?subject=x"})").empty());
  EXPECT_EQ(window->opened, std::vector<std::string>{"mailto:a@b.test?subject=x"});
}

TEST_F(HostTest, WithoutTheirPermissionOrPlugInRequestsAreRefused) {
  // Each setting takes away one thing: without dialogs there are no message boxes, without the
  // opener no links are opened, and the two dropped permissions cover listening to events and
  // closing the window.
  start(echo_handler, {.dialogs = false,
                       .opener = false,
                       .deep_link = true,
                       .drop_permissions = {"event:default", "window:allow-close"}});
  const std::pair<const char*, const char*> refused[] = {
      {R"({"kind":"listen","id":1,"event":"e"})", "event listeners are not permitted"},
      {R"({"kind":"unlisten","id":2,"event":"e","listener":1})", "event listeners are not permitted"},
      {R"({"kind":"window","id":3,"op":"close"})", "window.close is not permitted"},
      {R"({"kind":"confirm","id":4,"text":"Sair?"})", "message boxes are not permitted"},
  };
  for (const auto& [message, text] : refused) {
    const auto got = send(message);
    ASSERT_EQ(got.size(), 1u) << message;
    EXPECT_EQ(kind_of(got[0]), "reject") << message;
    EXPECT_EQ(text_of(got[0]), text) << message;
  }
  // Alert and open carry no id, so their refusal shows up as silence and as nothing recorded on
  // the window.
  EXPECT_TRUE(send(R"({"kind":"alert","text":"oi"})").empty());
  EXPECT_TRUE(send(R"({"kind":"open","url":"https://example.test/"})").empty());
  EXPECT_TRUE(window->boxes.empty());
  EXPECT_TRUE(window->opened.empty());
  EXPECT_TRUE(window->ops.empty());

  // Permitted, but the window has gone (and is back by the time the answer is handed over).
  window->window = false;
  // Passed in directly because send would also pump. The refusal is decided while the window is
  // gone, and it stands even though the window is back when the answer is delivered.
  view->events.page_message(R"({"kind":"window","id":5,"op":"minimize"})");
  window->window = true;
  const auto gone = answers();
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(text_of(gone[0]), "the window is gone");
  EXPECT_TRUE(window->ops.empty());
}

TEST_F(HostTest, AnswersAndEventsForAReplacedPageAreDropped) {
  std::vector<Invocation> held;
  start([&](AppHandle&, Invocation&& call) {
    // Returning true claims the call while its answer is still owed, so the page hears nothing
    // until the test resolves what it kept.
    held.push_back(std::move(call));
    return true;
  });
  const auto listening = send(R"({"kind":"listen","id":1,"event":"velkor://build-progress"})");
  ASSERT_EQ(listening.size(), 1u);
  // A listen request is answered with the number of the new listener, which the page uses later to
  // unlisten.
  EXPECT_EQ(text_of(listening[0]), "1");
  EXPECT_TRUE(send(R"({"kind":"invoke","id":2,"cmd":"slow"})").empty());
  EXPECT_TRUE(send(R"({"kind":"confirm","id":3,"text":"Sair?"})").empty());

  host->emit("velkor://build-progress", R"({"step":1})");
  host->emit("velkor://other", "{}");  // nobody listens on the page
  const auto heard = answers();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(kind_of(heard[0]), "event");
  EXPECT_EQ(json::to_compact(*heard[0].find("payload")), R"({"step":1})");

  view->events.page_replaced();
  // Three kinds of late news follow the change of page: a command's result, a box's answer and an
  // event. None may reach the new page, which numbers its own requests from 1 again and could take
  // an old answer for its own.
  held.front().resolve("42");
  window->box_answer(true);
  host->emit("velkor://build-progress", R"({"step":2})");
  EXPECT_TRUE(answers().empty());

  // The new page is answered; its listener ids go on counting.
  const auto again = send(R"({"kind":"listen","id":1,"event":"velkor://build-progress"})");
  ASSERT_EQ(again.size(), 1u);
  // The count goes on to 2 instead of starting again, so a number held from the old page does not
  // name a listener of the new one.
  EXPECT_EQ(text_of(again[0]), "2");
}

// The window manager's close waits for the page only when the page listens for it, and a new page that does
// not listen again closes at once.
TEST_F(HostTest, AWindowCloseAsksOnlyAListeningPageToCloseItself) {
  start(echo_handler);
  // False means that nobody needs to be asked and the window may close. True, further down, means
  // the page has been sent the event and is expected to close the window itself.
  EXPECT_FALSE(window->events.close_requested());
  EXPECT_TRUE(answers().empty());

  ASSERT_EQ(send(R"({"kind":"listen","id":1,"event":"velkor://close-requested"})").size(), 1u);
  EXPECT_TRUE(window->events.close_requested());
  const auto heard = answers();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(kind_of(heard[0]), "event");
  EXPECT_EQ(heard[0].find("event")->as_string(), "velkor://close-requested");

  view->events.page_replaced();
  // The listener belonged to the page that was replaced, so the close is back to not waiting.
  EXPECT_FALSE(window->events.close_requested());
}

// The page's process ends: its answers and listeners go with it, so a close no longer waits for it, and the
// page is started again, told so, unless its process keeps ending.
TEST_F(HostTest, APageWhoseProcessEndedIsStartedAgainAndNoCloseWaitsForIt) {
  std::vector<Invocation> held;
  start([&](AppHandle&, Invocation&& call) {
    held.push_back(std::move(call));
    return true;
  });
  ASSERT_EQ(send(R"({"kind":"listen","id":1,"event":"velkor://close-requested"})").size(), 1u);
  EXPECT_TRUE(send(R"({"kind":"invoke","id":2,"cmd":"project_save"})").empty());

  view->events.page_process_ended();
  ASSERT_EQ(view->reloaded_with.size(), 1u);
  // The script given to the reloaded page carries this flag, which is how the new page can learn
  // that it was restarted.
  EXPECT_NE(view->reloaded_with[0].find("pageRestarted: true"), std::string::npos);
  held.front().resolve("{}");  // the save that reached the native side ends; its page is gone
  EXPECT_TRUE(answers().empty());
  // With the listener gone along with its page, a close is not held up. A host that still counted
  // it would wait for a page that cannot answer.
  EXPECT_FALSE(window->events.close_requested());
  EXPECT_TRUE(window->ops.empty());

  for (int again = 0; again < 5; ++again) view->events.page_process_ended();
  // One end before the loop and five in it make six, but there are three reloads: the first end
  // and two more bring the page back, and the last three do not.
  EXPECT_EQ(view->reloaded_with.size(), 3u) << "a page that cannot live is not started over and over";
}

TEST_F(HostTest, APageThatWasToCloseTheWindowAndWhoseProcessEndedClosesItAtOnce) {
  start(echo_handler);
  ASSERT_EQ(send(R"({"kind":"listen","id":1,"event":"velkor://close-requested"})").size(), 1u);
  // From here the host is waiting for the page to close the window, which is what makes the next
  // event different from a plain crash.
  ASSERT_TRUE(window->events.close_requested());
  view->events.page_process_ended();
  // The page can no longer do what it was asked, so the host closes the window in its place and
  // does not load a page again.
  EXPECT_EQ(window->ops, std::vector<WindowOp>{WindowOp::Close});
  EXPECT_TRUE(view->reloaded_with.empty());
}

TEST_F(HostTest, EachCallIsAnsweredOnceWhicheverThreadAnswers) {
  std::vector<Invocation> held;
  start([&](AppHandle&, Invocation&& call) {
    held.push_back(std::move(call));
    return true;
  });
  send(R"({"kind":"invoke","id":1,"cmd":"a"})");
  send(R"({"kind":"invoke","id":2,"cmd":"b"})");
  ASSERT_EQ(held.size(), 2u);
  // The first answer to each call wins: 1 for the first and the rejection for the second, while
  // the three later tries are dropped. The thread is joined before the check, so its answers are
  // already queued when the test pumps.
  std::thread([&] {
    held[0].resolve("1");
    held[0].reject("late");
    held[0].resolve("2");
    held[1].reject("no");
    held[1].resolve("3");
  }).join();
  const auto got = answers();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(kind_of(got[0]), "resolve");
  EXPECT_EQ(text_of(got[0]), "1");
  EXPECT_EQ(kind_of(got[1]), "reject");
  EXPECT_EQ(text_of(got[1]), "no");

  // A confirm box is answered once too.
  send(R"({"kind":"confirm","id":3,"text":"Sair?"})");
  // False from the box is an ordinary answer and resolves the request. It does not reject it.
  window->box_answer(false);
  const auto confirmed = answers();
  ASSERT_EQ(confirmed.size(), 1u);
  EXPECT_EQ(text_of(confirmed[0]), "false");
}

TEST_F(HostTest, EventsReachThePageBeforeLaterAnswersAndNativeListenersInOrder) {
  std::vector<Invocation> held;
  start([&](AppHandle&, Invocation&& call) {
    held.push_back(std::move(call));
    return true;
  });
  std::vector<std::string> heard;
  host->listen("velkor://build-progress", [&](std::string_view p) { heard.push_back("first " + std::string(p)); });
  // The listener in the middle throws, and the one after it must still be called. The exception
  // does not reach the code that emitted the event either, or the worker thread below would end
  // the program.
  host->listen("velkor://build-progress", [&](std::string_view) { throw std::runtime_error("listener failed"); });
  host->listen("velkor://build-progress", [&](std::string_view p) { heard.push_back("third " + std::string(p)); });
  send(R"({"kind":"listen","id":1,"event":"velkor://build-progress"})");
  send(R"({"kind":"invoke","id":2,"cmd":"build"})");

  std::thread([&] {
    host->emit("velkor://build-progress", "1");
    held[0].resolve("true");
  }).join();
  // Checked before anything is pumped: native listeners do not wait for the main thread, unlike
  // messages to the page.
  EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "third 1"}));
  const auto got = answers();
  ASSERT_EQ(got.size(), 2u);
  // The event was emitted before the call was resolved, and the page receives them in that order,
  // so progress cannot turn up after the result it belongs to.
  EXPECT_EQ(kind_of(got[0]), "event");
  EXPECT_EQ(kind_of(got[1]), "resolve");

  // After unlisten the page hears nothing more; the native listeners still do.
  send(R"({"kind":"unlisten","id":3,"event":"velkor://build-progress","listener":1})");
  host->emit("velkor://build-progress", "2");
  EXPECT_TRUE(answers().empty());
  EXPECT_EQ(heard.back(), "third 2");
}

TEST_F(HostTest, ASecondStartHandsOnItsDeepLinksAndItsCommandLine) {
  start(echo_handler);
  std::vector<std::string> links;
  host->listen("deep-link://new-url", [&](std::string_view p) { links.emplace_back(p); });
  struct Case {
    std::vector<std::string> args;
    const char* event;  // nullptr: no event
  };
  // In the first row two of the four arguments after the program are links. VELKOR:x counts
  // although its scheme is in capitals and has no slashes, and it is passed on as typed. The flag
  // and the https address are left out of the event.
  const Case cases[] = {
      {{"/usr/bin/velkor-desktop", "velkor://auth/callback?code=1", "--flag", "VELKOR:x", "https://a.test/"},
       R"(["velkor://auth/callback?code=1","VELKOR:x"])"},
      {{"velkor://as-program", "plain"}, nullptr},  // the first argument is the program itself
      {{}, nullptr},
  };
  for (const Case& c : cases) {
    // The listener keeps adding to the same list, so it is emptied to leave the events of the
    // current case alone.
    links.clear();
    host->second_instance({c.args, "/home/u"});
    if (c.event) {
      EXPECT_EQ(links, std::vector<std::string>{c.event});
    } else {
      EXPECT_TRUE(links.empty());
    }
  }
  // The callback runs for the starts without links too, even for the one with no arguments at all.
  ASSERT_EQ(second_starts.size(), 3u);
  EXPECT_EQ(second_starts[0].app, static_cast<AppHandle*>(host.get()));
  EXPECT_EQ(second_starts[0].args, cases[0].args);
  EXPECT_EQ(second_starts[0].cwd, "/home/u");
}

TEST_F(HostTest, WithoutTheDeepLinkPlugInASecondStartSendsNoLinks) {
  start(echo_handler, {.dialogs = true, .opener = true, .deep_link = false, .drop_permissions = {}});
  std::vector<std::string> links;
  host->listen("deep-link://new-url", [&](std::string_view p) { links.emplace_back(p); });
  host->second_instance({{"/usr/bin/velkor-desktop", "velkor://auth/callback?code=1"}, "/"});
  EXPECT_TRUE(links.empty());
  // Switching off the plug-in stops the event but not the callback, which still hears of the
  // second start.
  EXPECT_EQ(second_starts.size(), 1u);
}

TEST_F(HostTest, RunShowsThePageAndReportsItsEventsOnce) {
  start(echo_handler);
  std::vector<RunEvent> events;
  // The fake loop closes its window at once, so this call runs from Ready to Exit and returns.
  const int status = host->run([&](App& app, RunEvent event) {
    EXPECT_EQ(&app, host.get());
    events.push_back(event);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(view->loads, 1);
  EXPECT_EQ(window->showings, 1);
  EXPECT_EQ(events, (std::vector<RunEvent>{RunEvent::Ready, RunEvent::ExitRequested, RunEvent::Exit}));
  // A host runs once: a second call throws and does not start the loop again.
  EXPECT_THROW(host->run([](App&, RunEvent) {}), ShellError);

  // Showing the window from a worker waits for the main thread.
  std::thread([&] { host->show_main_window(); }).join();
  // The fake loop left the window marked as gone, so it is put back before the waiting request
  // runs. The count is still 0 until the pump, which shows that the worker did not touch the
  // window itself.
  window->window = true;
  EXPECT_EQ(window->shown, 0);
  window->pump();
  EXPECT_EQ(window->shown, 1);
}

}  // namespace
