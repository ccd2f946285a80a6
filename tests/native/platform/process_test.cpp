#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/temp_folder.h"

namespace velkor::platform {
namespace {

using namespace std::chrono_literals;

ProcessRequest shell_command(const std::string& script) {
  ProcessRequest request;
  request.program = "sh";
  request.args = {"-c", script};
  return request;
}

TEST(ProcessRunner, DrainsLargeOutputOnBothStreamsAtOnce) {
  // 3 MB to stderr before anything on stdout: a runner that read one stream to its end first would hang
  // with the child blocked on a full stderr pipe.
  auto request = shell_command("head -c 3000000 /dev/zero | tr '\\0' e >&2; head -c 2500000 /dev/zero | tr '\\0' o");
  std::size_t streamed = 0;
  request.on_stdout = [&](std::string_view chunk) { streamed += chunk.size(); };
  const ProcessResult result = run_process(request);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.stderr_text, std::string(3000000, 'e'));
  EXPECT_EQ(result.stdout_text, std::string(2500000, 'o'));
  EXPECT_EQ(streamed, 2500000u);
}

TEST(ProcessRunner, ThrowingCallbackStillEndsTheRunCleanly) {
  auto request = shell_command("echo one; sleep 0.2; echo two; exit 4");
  int calls = 0;
  request.on_stdout = [&](std::string_view) {
    ++calls;
    throw std::runtime_error("consumer failed");
  };
  EXPECT_THROW(run_process(request), std::runtime_error);
  EXPECT_EQ(calls, 1);
}

TEST(ProcessRunner, FeedsStandardInputWhileReadingOutput) {
  std::string input;
  for (int i = 0; i < 400000; ++i) input += "line " + std::to_string(i) + "\n";  // several MB
  ProcessRequest request;
  request.program = "cat";
  request.stdin_data = input;
  const ProcessResult result = run_process(request);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.stdout_text, input);
}

TEST(ProcessRunner, ChildThatIgnoresItsInputDoesNotHurtTheCaller) {
  auto request = shell_command("exit 0");
  request.stdin_data = std::string(8 * 1024 * 1024, 'x');  // far more than a pipe holds
  const ProcessResult result = run_process(request);
  EXPECT_EQ(result.exit_code, 0);
}

TEST(ProcessRunner, PassesArgumentsVerbatimWithEnvironmentAndFolder) {
  testing::TempFolder dir;
  testing::ScopedEnv removed("VELKOR_TEST_REMOVED", "present");
  ProcessRequest request;
  request.program = "/bin/sh";
  request.args = {
      "-c",
      "printf '%s|' \"$@\"; printf '%s|%s|%s' \"$VELKOR_TEST_SET\" \"${VELKOR_TEST_REMOVED-unset}\" \"$(pwd)\"",
      "sh",
      "a b",
      "$HOME",
      "'q' \"d\"",
      ""};
  request.env_set = {{"VELKOR_TEST_SET", "x=y"}};
  request.env_remove = {"VELKOR_TEST_REMOVED"};
  request.working_dir = dir.path();
  const ProcessResult result = run_process(request);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.stdout_text, "a b|$HOME|'q' \"d\"||x=y|unset|" + std::filesystem::canonical(dir.path()).string());
}

TEST(ProcessRunner, ReportsExitCodeAndSignal) {
  EXPECT_EQ(run_process(shell_command("echo oops >&2; exit 7")).exit_code, 7);
  const ProcessResult killed = run_process(shell_command("kill -9 $$"));
  EXPECT_FALSE(killed.exit_code.has_value());
  EXPECT_FALSE(killed.timed_out);
}

bool process_alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

TEST(ProcessRunner, DeadlineEndsTheWholeProcessTree) {
  // The grandchild keeps the output pipe open as well, so only ending the whole group finishes the run.
  auto request = shell_command("sleep 30 & echo $!; sleep 30; wait");
  request.deadline = 300ms;
  const auto start = std::chrono::steady_clock::now();
  const ProcessResult result = run_process(request);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(result.timed_out);
  EXPECT_FALSE(result.exit_code.has_value());
  EXPECT_LT(took, 5s);
  const pid_t grandchild = std::stoi(result.stdout_text);
  for (int i = 0; i < 100 && process_alive(grandchild); ++i) std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(process_alive(grandchild));
}

TEST(ProcessRunner, WhatTheProcessLeavesBehindIsEndedOrNoLongerWaitedFor) {
  // A helper that outlives the process and holds its output open, like a build tool's daemon.
  for (const bool end_group : {true, false}) {
    SCOPED_TRACE(end_group ? "group ended at exit" : "left running");
    auto request = shell_command("sleep 30 & echo $!; echo bye >&2; exit 3");
    request.end_group_on_exit = end_group;
    request.drain_after_exit = 300ms;
    request.deadline = 20s;
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result = run_process(request);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.stderr_text, "bye\n");
    const pid_t helper = std::stoi(result.stdout_text);
    if (end_group) {
      for (int i = 0; i < 100 && process_alive(helper); ++i) std::this_thread::sleep_for(20ms);
      EXPECT_FALSE(process_alive(helper));
    } else {
      EXPECT_TRUE(process_alive(helper));
      ::kill(helper, SIGKILL);
    }
  }
}

TEST(ProcessRunner, DeadlineAlsoAppliesWhenOutputIsDiscarded) {
  auto request = shell_command("sleep 30");
  request.streams = Streams::Discard;
  request.deadline = 200ms;
  const ProcessResult result = run_process(request);
  EXPECT_TRUE(result.timed_out);
  EXPECT_TRUE(result.stdout_text.empty());
}

TEST(ProcessRunner, ChildGetsNoDescriptorBeyondTheThreeStreams) {
  // A descriptor opened without close-on-exec, as a careless library might, and the pipes of a run going
  // on at the same time: none of them may reach the child.
  const int leaked = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 3);
  std::thread other([] { run_process(shell_command("sleep 1")); });
  std::this_thread::sleep_for(100ms);
  const ProcessResult result =
      run_process(shell_command("for n in $(seq 3 64); do [ -e /proc/self/fd/$n ] && echo $n; done; exit 0"));
  other.join();
  ::close(leaked);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.stdout_text, "");
}

TEST(ProcessRunner, ProgramThatCannotStartIsASpawnError) {
  testing::TempFolder dir;
  testing::write_bytes(dir / "not-executable", "#!/bin/sh\n");
  struct Case {
    std::filesystem::path program;
    std::string text;
  };
  for (const Case& c :
       {Case{"velkor-no-such-program", "No such file or directory"}, Case{dir / "missing", "No such file or directory"},
        Case{dir / "not-executable", "Permission denied"}}) {
    ProcessRequest request;
    request.program = c.program;
    try {
      run_process(request);
      ADD_FAILURE() << c.program << " started";
    } catch (const SpawnError& error) {
      EXPECT_EQ(std::string(error.what()), c.text) << c.program;
    }
  }
}

TEST(ProcessRunner, DetachedProcessRunsOnItsOwn) {
  testing::TempFolder dir;
  const auto marker = dir / "ran";
  auto request = shell_command("echo done > \"$1\"");
  request.args.push_back("sh");
  request.args.push_back(marker.string());
  spawn_detached(request);
  for (int i = 0; i < 250 && !std::filesystem::exists(marker); ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(testing::read_bytes(marker), "done\n");
  ProcessRequest missing;
  missing.program = "velkor-no-such-program";
  EXPECT_THROW(spawn_detached(missing), SpawnError);
}

}  // namespace
}  // namespace velkor::platform
