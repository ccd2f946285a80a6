// The dispatcher and the command layer: name matching, argument reading and its texts, and answers.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "main/command_layer.h"
#include "records/json.h"
#include "support/fake_app.h"
#include "support/temp_folder.h"

namespace velkor::app {
namespace {

struct Reply {
  bool resolved = false;
  std::string text;  // the compact answer, or the failure text
};

class CommandLayerTest : public ::testing::Test {
 protected:
  // Left set after the test on purpose: a clean-up that a run started in the background may still read it,
  // and must never reach a real data folder.
  void SetUp() override { ::setenv("LOCALAPPDATA", data_.path().c_str(), 1); }

  /// Dispatches a call and waits for its reply; nullopt when the name is unknown.
  std::optional<Reply> call(const std::string& name, const std::string& args_json = "{}") {
    auto promise = std::make_shared<std::promise<Reply>>();
    shell::Invocation invocation;
    invocation.command = name;
    invocation.args = json::parse(args_json);
    invocation.resolve = [promise](std::string text) { promise->set_value({true, std::move(text)}); };
    invocation.reject = [promise](std::string text) { promise->set_value({false, std::move(text)}); };
    auto reply = promise->get_future();
    if (!command_invoke_handler(std::move(invocation), app_, state_)) return std::nullopt;
    if (reply.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << name << " did not answer";
      return Reply{false, "<no answer>"};
    }
    return reply.get();
  }

  Reply rejected(const std::string& name, const std::string& args_json) {
    auto reply = call(name, args_json);
    EXPECT_TRUE(reply.has_value()) << name;
    EXPECT_FALSE(reply->resolved) << name << " answered " << reply->text;
    return *reply;
  }

  testing::TempFolder data_;
  testing::FakeApp app_;
  std::shared_ptr<AppState> state_ = std::make_shared<AppState>();
};

TEST_F(CommandLayerTest, EveryTableNameIsFoundExactlyAndVariantsAreNot) {
  ASSERT_EQ(command_table().size(), 34u);
  for (const auto& entry : command_table()) {
    EXPECT_GE(entry.name.size(), 9u);
    EXPECT_LE(entry.name.size(), 35u);
    EXPECT_NE(find_command(entry.name), nullptr) << entry.name;
  }
  for (const char* name : {"State_store_read", "STATE_STORE_READ", "state_store_read ", " state_store_read",
                           "state_store_rea", "runtime-config", "", "java_status\n"}) {
    EXPECT_EQ(find_command(name), nullptr) << '"' << name << '"';
    EXPECT_FALSE(call(name).has_value()) << '"' << name << '"';
  }
}

TEST_F(CommandLayerTest, ArgumentFailuresRejectWithTheInvalidArgsText) {
  struct Case {
    const char* command;
    const char* args;
    const char* text;
  };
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

TEST_F(CommandLayerTest, AnAbsentOrNullOptionalModeRunsTheBody) {
  // The body of this command comes with the updater; what matters is that the arguments were accepted.
  for (const char* args : {"{}", R"({"mode":null})", R"({"mode":"reinstall"})"}) {
    const Reply reply = rejected("updater_install_on_quit", args);
    EXPECT_EQ(reply.text, "O comando updater_install_on_quit ainda não está disponível nesta versão.") << args;
  }
}

TEST_F(CommandLayerTest, BodiesNotBuiltYetFailClearly) {
  for (const char* name :
       {"java_download", "updater_check", "updater_download", "updater_get_boot_status"}) {
    EXPECT_EQ(rejected(name, "{}").text, std::string("O comando ") + name + " ainda não está disponível nesta versão.");
  }
  // The runs answer their failed record instead of failing the call (here an empty mod, refused first).
  auto reply = call("build_jar", R"({"payload":{"mod":{"name":"a","modid":"a","description":"","files":[]},)"
                                 R"("version":"1.21.1","loader":"Fabric"}})");
  ASSERT_TRUE(reply && reply->resolved);
  const json::Value answer = json::parse(reply->text);
  EXPECT_FALSE(answer.find("success")->as_bool());
  EXPECT_EQ(answer.find("error")->find("code")->as_string(), "JAR_BUILD_LOCAL_FAILED");
  EXPECT_EQ(answer.find("error")->find("details")->as_string(), "Payload inválido: mod.files é obrigatório.");
  EXPECT_EQ(state_->build_queue_waiting.load(), 0u);
}

TEST_F(CommandLayerTest, TheRunsPruneTheBuildCacheWhileHoldingTheSlot) {
  const std::filesystem::path work = data_ / "VelkorAI" / "build-cache" / "build-work";
  for (const char* command : {"build_jar", "run_test_client"}) {
    SCOPED_TRACE(command);
    std::filesystem::create_directories(work / "old" / "src");
    std::filesystem::create_directories(work / "fresh");
    // Three days old, beyond the default limit of two.
    const timespec times[2] = {{::time(nullptr) - 3 * 86400, 0}, {::time(nullptr) - 3 * 86400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (work / "old").c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    auto reply = call(command, R"({"payload":{"mod":{"name":"a","modid":"a","description":"","files":[]},)"
                               R"("version":"1.21.1","loader":"Fabric"}})");
    ASSERT_TRUE(reply && reply->resolved);
    EXPECT_FALSE(std::filesystem::exists(work / "old"));
    EXPECT_TRUE(std::filesystem::exists(work / "fresh"));
  }
}

TEST_F(CommandLayerTest, OtherCommandsAreAnsweredWhileARunWaitsForTheSlot) {
  state_->build_slot.lock();  // a run in progress holds the slot
  auto build_reply = std::make_shared<std::promise<Reply>>();
  shell::Invocation build;
  build.command = "build_jar";
  build.args = json::parse(R"({"payload":{"mod":{"name":"a","modid":"a","description":"","files":[]},)"
                           R"("version":"1.21.1","loader":"Fabric"}})");
  build.resolve = [build_reply](std::string text) { build_reply->set_value({true, std::move(text)}); };
  build.reject = [build_reply](std::string text) { build_reply->set_value({false, std::move(text)}); };
  auto built = build_reply->get_future();
  ASSERT_TRUE(command_invoke_handler(std::move(build), app_, state_));
  for (int i = 0; i < 500 && state_->build_queue_waiting.load() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(state_->build_queue_waiting.load(), 1u);

  auto other = call("state_store_read", R"({"key":"nothing"})");
  ASSERT_TRUE(other.has_value());
  EXPECT_EQ(other->text, "null");
  EXPECT_EQ(built.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);

  state_->build_slot.unlock();
  ASSERT_EQ(built.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(built.get().resolved);
  EXPECT_EQ(state_->build_queue_waiting.load(), 0u);
}

TEST_F(CommandLayerTest, AnswersAreCompactJson) {
  auto written = call("state_store_write", R"({"payload":{"key":"a.b","value":"x \"y\""}})");
  ASSERT_TRUE(written && written->resolved) << written->text;
  EXPECT_EQ(written->text, "true");
  auto read = call("state_store_read", R"({"key":"a.b"})");
  ASSERT_TRUE(read && read->resolved) << read->text;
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
