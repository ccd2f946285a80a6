// The dispatcher and the command layer: name matching, argument reading and its texts, and answers.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "core/task_pool.h"
#include "main/command_layer.h"
#include "records/json.h"
#include "support/fake_app.h"
#include "support/file_age.h"
#include "support/temp_folder.h"

namespace velkor::app {
namespace {

// What a call came back with, whichever of its two callbacks fired. A resolved text is JSON to be
// parsed, while a rejected one is a plain message that the tests compare as it stands.
struct Reply {
  bool resolved = false;
  std::string text;  // the compact answer, or the failure text
};

// Each test gets its own data folder, app and state. A test hands a command name and JSON
// arguments to call(), which goes through the real dispatcher and turns the callback's answer back
// into a return value.
class CommandLayerTest : public ::testing::Test {
 protected:
  // Left set after the test on purpose: a clean-up that a run started in the background may still read it,
  // and must never reach a real data folder.
  void SetUp() override { testing::set_env("LOCALAPPDATA", data_.path().string()); }

  /// Dispatches a call and waits for its reply; nullopt when the name is unknown.
  std::optional<Reply> call(const std::string& name, const std::string& args_json = "{}") {
    // Shared with both callbacks, so an answer that arrives after the wait below has given up
    // still finds a live promise. A second answer to the same call would make set_value throw.
    auto promise = std::make_shared<std::promise<Reply>>();
    shell::Invocation invocation;
    invocation.command = name;
    invocation.args = json::parse(args_json);
    invocation.resolve = [promise](std::string text) { promise->set_value({true, std::move(text)}); };
    invocation.reject = [promise](std::string text) { promise->set_value({false, std::move(text)}); };
    auto reply = promise->get_future();
    if (!command_invoke_handler(std::move(invocation), app_, state_)) return std::nullopt;
    // The limit turns a command that never answers into a test failure instead of a hang.
    // ADD_FAILURE does not leave the function, so a placeholder reply follows for callers that
    // read the text straight away.
    if (reply.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << name << " did not answer";
      return Reply{false, "<no answer>"};
    }
    return reply.get();
  }

  // For calls that are expected to fail: checks that the reply came through reject and returns it,
  // so the caller can compare the exact text.
  Reply rejected(const std::string& name, const std::string& args_json) {
    auto reply = call(name, args_json);
    EXPECT_TRUE(reply.has_value()) << name;
    EXPECT_FALSE(reply->resolved) << name << " answered " << reply->text;
    return *reply;
  }

  // Declared first and so destroyed last: the folder outlives app_ and this fixture's hold on
  // state_.
  testing::TempFolder data_;
  testing::FakeApp app_;
  std::shared_ptr<AppState> state_ = std::make_shared<AppState>();
};

TEST_F(CommandLayerTest, EveryTableNameIsFoundExactlyAndVariantsAreNot) {
  // The exact size is pinned, so adding or removing a command means changing this number too.
  ASSERT_EQ(command_table().size(), 37u);
  for (const auto& entry : command_table()) {
    // The bounds are inclusive and both are reached: build_jar has 9 characters and
    // auth_consume_pending_oauth_callback has 35. A shorter or longer name needs them moved.
    EXPECT_GE(entry.name.size(), 9u);
    EXPECT_LE(entry.name.size(), 35u);
    EXPECT_NE(find_command(entry.name), nullptr) << entry.name;
  }
  // Near misses: other letter case, a blank at either end, a missing last letter, a hyphen for the
  // underscore, the empty name and a trailing line break. Names are compared whole, without
  // trimming or folding.
  for (const char* name : {"State_store_read", "STATE_STORE_READ", "state_store_read ", " state_store_read",
                           "state_store_rea", "runtime-config", "", "java_status\n"}) {
    EXPECT_EQ(find_command(name), nullptr) << '"' << name << '"';
    // An unknown name makes the handler return false, which call() reports as nullopt. That is
    // different from a rejection, where the command was found and then failed.
    EXPECT_FALSE(call(name).has_value()) << '"' << name << '"';
  }
}

// Three kinds of failure share the "invalid args" prefix: the argument itself is absent, it has
// the wrong JSON type, or a field inside the payload is absent. The prefix names the top-level
// argument, so a missing path inside payload is still reported under `payload`.
TEST_F(CommandLayerTest, ArgumentFailuresRejectWithTheInvalidArgsText) {
  struct Case {
    const char* command;
    const char* args;
    const char* text;
  };
  // Keys are matched with their letter case, so "Key" counts as a missing key. For a required
  // string, null is a type error and not the same as an absent key.
  const Case cases[] = {
      {"state_store_read", "{}",
       "invalid args `key` for command `state_store_read`: command state_store_read missing required key key"},
      {"state_store_read", R"({"Key":"a"})",
       "invalid args `key` for command `state_store_read`: command state_store_read missing required key key"},
      {"state_store_read", R"({"key":5})",
       "invalid args `key` for command `state_store_read`: invalid type: integer `5`, expected a string"},
      {"state_store_read", R"({"key":null})",
       "invalid args `key` for command `state_store_read`: invalid type: null, expected a string"},
      {"auth_open_external", R"({"url":true})",
       "invalid args `url` for command `auth_open_external`: invalid type: boolean `true`, expected a string"},
      {"updater_install_on_quit", R"({"mode":1})",
       "invalid args `mode` for command `updater_install_on_quit`: invalid type: integer `1`, expected a string"},
      {"project_open", "{}",
       "invalid args `payload` for command `project_open`: command project_open missing required key payload"},
      {"project_open", R"({"payload":"abc"})",
       "invalid args `payload` for command `project_open`: invalid type: string \"abc\", expected struct "
       "DesktopProjectOpenPayload"},
      {"project_open", R"({"payload":{}})", "invalid args `payload` for command `project_open`: missing field `path`"},
      {"build_jar", R"({"payload":{"mod":{"name":"a","modid":"a","description":"","files":[]},"version":"1.21.1"}})",
       "invalid args `payload` for command `build_jar`: missing field `loader`"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rejected(c.command, c.args).text, c.text) << c.command << " " << c.args;
  }
}

TEST_F(CommandLayerTest, FailureTextsKeepTheirNulCharacters) {
  using namespace std::string_literals;
  // A body's failure quoting the page's file name.
  const std::string folder = (data_.path() / "nul").string();
  const std::string create = R"({"payload":{"mode":"exact","basePath":)" + json::to_compact(json::Value(folder)) +
                             R"(,"version":"1.21.1","loader":"Fabric","mod":{"name":"X","modid":"x",)"
                             R"("description":"","files":[{"path":"a\u0000b.txt","content":"x"}]}}})";
  // The s suffix matters: it builds a std::string of the literal's full length. As a plain C
  // string the expected text would end at the NUL, after "detected: a" in effect, and the
  // comparison would fail.
  EXPECT_EQ(rejected("project_create", create).text, "Caminho inseguro detectado: a\0b.txt"s);
}

// Absent, null and a string all get past argument reading, unlike the integer 1 in the table
// above, which is refused there.
TEST_F(CommandLayerTest, AnAbsentOrNullOptionalModeRunsTheBody) {
  // With nothing downloaded the body answers its own failure: the arguments were accepted.
  for (const char* args : {"{}", R"({"mode":null})", R"({"mode":"reinstall"})"}) {
    const Reply reply = rejected("updater_install_on_quit", args);
    EXPECT_EQ(reply.text, "Nenhum update baixado para instalar.") << args;
  }
}

TEST_F(CommandLayerTest, ARefusedRunAnswersItsFailedRecord) {
  // The runs answer their failed record instead of failing the call (here an empty mod, refused first).
  auto reply = call("build_jar", R"({"payload":{"mod":{"name":"a","modid":"a","description":"","files":[]},)"
                                 R"("version":"1.21.1","loader":"Fabric"}})");
  ASSERT_TRUE(reply && reply->resolved);
  const json::Value answer = json::parse(reply->text);
  EXPECT_FALSE(answer.find("success")->as_bool());
  EXPECT_EQ(answer.find("error")->find("code")->as_string(), "JAR_BUILD_LOCAL_FAILED");
  EXPECT_EQ(answer.find("error")->find("details")->as_string(), "Payload inválido: mod.files é obrigatório.");
  // Read straight after the answer without waiting, so a run has to leave the waiting count before
  // it answers, even when it is refused.
  EXPECT_EQ(state_->build_queue_waiting.load(), 0u);
}

// The mod has no files, so both runs are refused, yet the old work folder must be gone by the time
// the answer arrives. Pruning therefore cannot depend on a build that succeeds.
TEST_F(CommandLayerTest, TheRunsPruneTheBuildCacheWhileHoldingTheSlot) {
  const std::filesystem::path work = data_ / "VelkorAI" / "build-cache" / "build-work";
  for (const char* command : {"build_jar", "run_test_client"}) {
    SCOPED_TRACE(command);
    // Made anew for the second command, since the first round removed it. The src folder is
    // created before the ageing below because adding an entry to a folder renews its modification
    // time.
    std::filesystem::create_directories(work / "old" / "src");
    std::filesystem::create_directories(work / "fresh");
    // Three days old, beyond the default limit of two.
    testing::age(work / "old", 3 * 86400);
    auto reply = call(command, R"({"payload":{"mod":{"name":"a","modid":"a","description":"","files":[]},)"
                               R"("version":"1.21.1","loader":"Fabric"}})");
    ASSERT_TRUE(reply && reply->resolved);
    EXPECT_FALSE(std::filesystem::exists(work / "old"));
    EXPECT_TRUE(std::filesystem::exists(work / "fresh"));
  }
}

TEST_F(CommandLayerTest, OtherCommandsAreAnsweredWhileARunWaitsForTheSlot) {
  state_->build_slot.lock();  // a run in progress holds the slot
  // Built by hand instead of through call(), which would block until the build answers, and this
  // build cannot answer while the test holds the slot.
  auto build_reply = std::make_shared<std::promise<Reply>>();
  shell::Invocation build;
  build.command = "build_jar";
  build.args = json::parse(R"({"payload":{"mod":{"name":"a","modid":"a","description":"","files":[]},)"
                           R"("version":"1.21.1","loader":"Fabric"}})");
  build.resolve = [build_reply](std::string text) { build_reply->set_value({true, std::move(text)}); };
  build.reject = [build_reply](std::string text) { build_reply->set_value({false, std::move(text)}); };
  auto built = build_reply->get_future();
  ASSERT_TRUE(command_invoke_handler(std::move(build), app_, state_));
  // The run reaches the queue on another thread, so its arrival is polled for: 500 rounds of 10
  // ms, about five seconds at most.
  for (int i = 0; i < 500 && state_->build_queue_waiting.load() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(state_->build_queue_waiting.load(), 1u);

  auto other = call("state_store_read", R"({"key":"nothing"})");
  ASSERT_TRUE(other.has_value());
  EXPECT_EQ(other->text, "null");
  // The other command has answered by now, and the build must still be pending. A timeout is the
  // expected result here.
  EXPECT_EQ(built.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);

  state_->build_slot.unlock();
  ASSERT_EQ(built.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(built.get().resolved);
  EXPECT_EQ(state_->build_queue_waiting.load(), 0u);
}

/// The threads of this process right now.
std::size_t thread_count() {
  // Linux lists one entry per thread in this folder, so the distance between the begin and end
  // iterators is the number of threads.
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

/// Samples the thread count on a thread of its own until stopped; `peak` is the highest count seen, the
/// sampler itself included.
class ThreadSampler {
 public:
  ThreadSampler()
      : thread_([this] {
          while (!stop_) {
            // The load, the comparison and the store are not one atomic step. That is enough
            // because only the sampling thread writes peak; others just read it.
            peak = std::max(peak.load(), thread_count());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
          }
        }) {}
  ~ThreadSampler() { stop(); }
  // May be called twice, by the test and then by the destructor: joinable() is false after the
  // first join. Joining first means peak no longer changes when the test reads it.
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::atomic<std::size_t> peak{0};

 private:
  std::atomic<bool> stop_{false};
  // Must stay the last member. The thread starts while the constructor initialises it and reads
  // stop_ and peak at once, so both have to be initialised before it.
  std::thread thread_;
};

/// Counts the answers of many calls dispatched at once.
struct Settled {
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t resolved = 0;
  std::size_t rejected = 0;
  std::vector<std::string> texts;

  // The callbacks hold a bare pointer to this object, so it must outlive the calls made with it.
  // The tests wait for their answers before it goes out of scope.
  shell::Invocation invocation(const std::string& command, const std::string& args_json) {
    shell::Invocation call;
    call.command = command;
    call.args = json::parse(args_json);
    call.resolve = [this](std::string text) { settle(true, std::move(text)); };
    call.reject = [this](std::string text) { settle(false, std::move(text)); };
    return call;
  }
  // Runs on whichever thread answers, so texts is in order of answering, not of dispatch.
  // Notifying under the lock means the notification is finished before a waiter can return and
  // destroy this object.
  void settle(bool ok, std::string text) {
    std::lock_guard guard(mutex);
    (ok ? resolved : rejected) += 1;
    texts.push_back(std::move(text));
    changed.notify_all();
  }
  // Returns false when the limit passes first. The condition is tested before sleeping, so answers
  // that came in before this call count as well.
  bool wait_for(std::size_t count, std::chrono::seconds limit) {
    std::unique_lock guard(mutex);
    return changed.wait_for(guard, limit, [&] { return resolved + rejected >= count; });
  }
};

TEST_F(CommandLayerTest, AFloodOfCallsQueuesOnABoundedNumberOfWorkers) {
  EXPECT_GE(core::worker_limit(), 4u);
  // Taken before the sampler starts, which is why the bound below adds one. With 10 threads here
  // and a limit of 4 workers, the peak may be at most 10 + 4 + 1 = 15.
  const std::size_t before = thread_count();
  ThreadSampler sampler;
  Settled settled;
  constexpr std::size_t kCalls = 5000;
  for (std::size_t i = 0; i < kCalls; ++i) {
    const std::string args = R"({"payload":{"key":"flood.)" + std::to_string(i) + R"(","value":"v"}})";
    ASSERT_TRUE(command_invoke_handler(settled.invocation("state_store_write", args), app_, state_));
  }
  ASSERT_TRUE(settled.wait_for(kCalls, std::chrono::seconds(120)));
  sampler.stop();
  EXPECT_EQ(settled.resolved, kCalls);
  EXPECT_EQ(settled.rejected, 0u);
  // The workers, and the sampler itself; workers started by earlier tests are already counted in `before`.
  EXPECT_LE(sampler.peak.load(), before + core::worker_limit() + 1);
  // Keys run from flood.0 to flood.4999, so this is the file of the last call. The dot in the key
  // is kept in the file name.
  EXPECT_TRUE(std::filesystem::exists(data_ / "VelkorAI" / "state" / "flood.4999.json"));
}

TEST_F(CommandLayerTest, RunsWaitingForTheSlotHoldNoWorker) {
  state_->build_slot.lock();  // a run in progress holds the slot
  const std::size_t before = thread_count();
  Settled runs;
  // Three times the limit: with 4 workers, 12 runs. If a waiting run kept its worker, only 4 could
  // count themselves as waiting and the check below would fail.
  const std::size_t waiting = core::worker_limit() * 3;
  // Alternates the two commands to show that they queue for the same slot and share one waiting
  // count.
  for (std::size_t i = 0; i < waiting; ++i) {
    ASSERT_TRUE(command_invoke_handler(
        runs.invocation(i % 2 == 0 ? "build_jar" : "run_test_client",
                        R"({"payload":{"mod":{"name":"a","modid":"a","description":"","files":[]},)"
                        R"("version":"1.21.1","loader":"Fabric"}})"),
        app_, state_));
  }
  for (int i = 0; i < 500 && state_->build_queue_waiting.load() < waiting; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(state_->build_queue_waiting.load(), waiting);
  // More runs wait than there are workers, and the workers still serve other calls.
  Settled other;
  ASSERT_TRUE(command_invoke_handler(other.invocation("auth_consume_pending_oauth_callback", "{}"), app_, state_));
  ASSERT_TRUE(other.wait_for(1, std::chrono::seconds(10)));
  EXPECT_EQ(other.texts, std::vector<std::string>{"null"});
  EXPECT_LE(thread_count(), before + core::worker_limit());
  // Each run told the page its place on arrival (a run counts itself as waiting just before it tells).
  const auto queue_events = [&] {
    std::size_t count = 0;
    for (const auto& event : app_.events()) {
      // The payload is searched as text, so this relies on compact JSON with no blank after the
      // colon.
      if (event.name == "velkor://build-progress" && event.payload.find(R"("phase":"queue")") != std::string::npos) {
        ++count;
      }
    }
    return count;
  };
  for (int i = 0; i < 500 && queue_events() < waiting; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(queue_events(), waiting);
  EXPECT_EQ(runs.resolved + runs.rejected, 0u);

  state_->build_slot.unlock();
  // One unlock is enough for the whole queue: each run has to give the slot back for the next to
  // proceed, and the occupancy must end at zero.
  ASSERT_TRUE(runs.wait_for(waiting, std::chrono::seconds(30)));
  EXPECT_EQ(runs.resolved, waiting);  // a failed run is an answer
  EXPECT_EQ(state_->build_queue_waiting.load(), 0u);
  EXPECT_EQ(state_->build_slot.occupancy(), 0u);
}

/// Dialogs that stay open until released.
class HeldDialogs : public core::Dialogs {
 public:
  // open_ counts the dialogs ever opened and never goes down. The wait gives up the mutex, so
  // open() and release() can be called meanwhile. released_ stays true, so later dialogs return at
  // once, with no choice made.
  std::optional<core::DialogChoice> pick_folder(const core::FolderDialogOptions&) override {
    std::unique_lock guard(mutex_);
    ++open_;
    changed_.notify_all();
    changed_.wait(guard, [&] { return released_; });
    return std::nullopt;
  }
  std::optional<core::DialogChoice> save_file(const core::SaveDialogOptions&) override { return std::nullopt; }
  void release() {
    std::lock_guard guard(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  int open() {
    std::lock_guard guard(mutex_);
    return open_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int open_ = 0;
  bool released_ = false;
};

class HeldDialogApp : public testing::FakeApp {
 public:
  core::Dialogs& dialogs() override { return held; }
  HeldDialogs held;
};

TEST_F(CommandLayerTest, BodiesWaitingForADialogWaitOneAfterTheOtherOutsideTheWorkers) {
  static HeldDialogApp app;  // outlives the lane's tasks
  Settled picks;
  // Two more than the limit, so picks that blocked inside workers would leave none free for the
  // other call below.
  const std::size_t count = core::worker_limit() + 2;
  for (std::size_t i = 0; i < count; ++i) {
    ASSERT_TRUE(command_invoke_handler(
        picks.invocation(i % 2 == 0 ? "project_pick_folder" : "project_pick_workspace", "{}"), app, state_));
  }
  for (int i = 0; i < 500 && app.held.open() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(app.held.open(), 1);  // one dialog at a time

  Settled other;
  ASSERT_TRUE(command_invoke_handler(other.invocation("auth_consume_pending_oauth_callback", "{}"), app, state_));
  ASSERT_TRUE(other.wait_for(1, std::chrono::seconds(10)));

  app.held.release();
  ASSERT_TRUE(picks.wait_for(count, std::chrono::seconds(10)));
  EXPECT_EQ(picks.resolved, count);
  // After the release the remaining picks each opened their own dialog in turn. An empty choice
  // still resolves the call.
  EXPECT_EQ(app.held.open(), static_cast<int>(count));
}

TEST_F(CommandLayerTest, AnswersAreCompactJson) {
  auto written = call("state_store_write", R"({"payload":{"key":"a.b","value":"x \"y\""}})");
  ASSERT_TRUE(written && written->resolved) << written->text;
  EXPECT_EQ(written->text, "true");
  auto read = call("state_store_read", R"({"key":"a.b"})");
  ASSERT_TRUE(read && read->resolved) << read->text;
  // The stored value is x "y", and it comes back as a JSON string with its outer quotes and
  // escapes. A key that was never written answers null instead of failing.
  EXPECT_EQ(read->text, R"("x \"y\"")");
  auto missing = call("state_store_read", R"({"key":"nothing"})");
  ASSERT_TRUE(missing && missing->resolved) << missing->text;
  EXPECT_EQ(missing->text, "null");
  auto consumed = call("auth_consume_pending_oauth_callback");
  ASSERT_TRUE(consumed && consumed->resolved) << consumed->text;
  EXPECT_EQ(consumed->text, "null");
}

}  // namespace
}  // namespace velkor::app
