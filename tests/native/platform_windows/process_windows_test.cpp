// The Windows seams under Wine: the process runner (quoting, exit codes, large output, deadlines, concurrent
// runs, the environment merge), environment and known folders, and file replacement.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/process.h"
#include "support/temp_folder.h"

namespace velkor::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path child_program() {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  return fs::path(self).parent_path() / VELKOR_WINDOWS_CHILD;
}

ProcessRequest child(std::vector<std::string> args) {
  ProcessRequest request;
  request.program = child_program();
  request.args = std::move(args);
  return request;
}

TEST(WindowsProcess, ArgumentsRoundTripThroughTheRuntimesParser) {
  const std::vector<std::string> cases = {"plain",
                                          "",
                                          "with space",
                                          "tab\there",
                                          "quote\"inside",
                                          "\"",
                                          "trailing\\",
                                          "trailing space\\",
                                          "two\\\\",
                                          "back\\\"quote",
                                          "C:\\Program Files\\x\\",
                                          "ação ☕",
                                          "\\\\server\\share",
                                          "a\\\\\"b"};
  ProcessRequest request = child({"args"});
  request.args.insert(request.args.end(), cases.begin(), cases.end());
  const ProcessResult result = run_process(request);
  ASSERT_EQ(result.exit_code, 0) << result.stderr_text;
  std::string expected;
  for (const auto& arg : cases) expected += "[" + arg + "]\n";
  EXPECT_EQ(result.stdout_text, expected);
}

TEST(WindowsProcess, ExitCodesAreReported) {
  for (const int code : {0, 1, 3, 255, 1000}) {
    const ProcessResult result = run_process(child({"exit", std::to_string(code)}));
    EXPECT_EQ(result.exit_code, code);
    EXPECT_FALSE(result.timed_out);
  }
}

TEST(WindowsProcess, TwentyMegabytesOnEachStreamAreCapturedWhole) {
  constexpr std::size_t kSize = 20u << 20;
  std::size_t seen = 0;
  ProcessRequest request = child({"flood", std::to_string(kSize)});
  request.on_stdout = [&](std::string_view chunk) { seen += chunk.size(); };
  const ProcessResult result = run_process(request);
  ASSERT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.stdout_text.size(), kSize);
  EXPECT_EQ(result.stderr_text.size(), kSize);
  EXPECT_EQ(seen, kSize);
  EXPECT_EQ(result.stdout_text.find_first_not_of('o'), std::string::npos);
  EXPECT_EQ(result.stderr_text.find_first_not_of('e'), std::string::npos);
}

TEST(WindowsProcess, StandardInputIsWrittenThenClosed) {
  ProcessRequest request = child({"cat"});
  request.stdin_data = std::string(3u << 20, 'i') + "end";
  const ProcessResult result = run_process(request);
  ASSERT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.stdout_text, *request.stdin_data);
}

bool process_is_running(DWORD pid) {
  HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (h == nullptr) return false;
  const bool running = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  ::CloseHandle(h);
  return running;
}

// Wine runs job objects in its own server; the tree's end is checked here as Wine does it.
TEST(WindowsProcess, DeadlineEndsTheChildAndItsGrandchildUnderWineJobs) {
  ProcessRequest request = child({"tree", "30000"});
  request.deadline = 1500ms;
  const auto started = std::chrono::steady_clock::now();
  const ProcessResult result = run_process(request);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(result.timed_out);
  EXPECT_FALSE(result.exit_code.has_value());
  EXPECT_LT(took, 10s);
  const DWORD grandchild = static_cast<DWORD>(std::stoul(result.stdout_text));
  bool gone = false;
  for (int i = 0; i < 50 && !gone; ++i) {
    gone = !process_is_running(grandchild);
    if (!gone) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(gone) << "grandchild " << grandchild << " still runs";
}

TEST(WindowsProcess, ConcurrentRunsFinishIndependently) {
  // Were the long run's pipe inherited by the short one's child, the long run would wait for it.
  ProcessResult long_result;
  std::thread long_run([&] { long_result = run_process(child({"tree", "2500"})); });
  std::this_thread::sleep_for(200ms);
  std::vector<std::chrono::steady_clock::duration> short_times;
  for (int i = 0; i < 3; ++i) {
    const auto begun = std::chrono::steady_clock::now();
    const ProcessResult result = run_process(child({"args", "x"}));
    short_times.push_back(std::chrono::steady_clock::now() - begun);
    EXPECT_EQ(result.stdout_text, "[x]\n");
  }
  long_run.join();
  EXPECT_EQ(long_result.exit_code, 0);
  for (const auto& took : short_times) EXPECT_LT(took, 2000ms);
}

TEST(WindowsProcess, EnvironmentMergeIgnoresLetterCase) {
  testing::ScopedEnv old("VELKOR_CASE_TEST", "old");
  testing::ScopedEnv removed("VELKOR_GONE_TEST", "here");
  ProcessRequest request = child({"env", "VELKOR_CASE_TEST"});
  request.env_set = {{"velkor_case_test", "new"}};
  request.env_remove = {"Velkor_Gone_Test"};
  ProcessResult result = run_process(request);
  EXPECT_EQ(result.stdout_text, "new\n1\n");
  request.args = {"env", "VELKOR_GONE_TEST"};
  result = run_process(request);
  EXPECT_EQ(result.stdout_text, "<unset>\n0\n");
}

TEST(WindowsProcess, MissingProgramIsASpawnError) {
  ProcessRequest request;
  request.program = "velkor-no-such-program-anywhere";
  EXPECT_THROW(run_process(request), SpawnError);
  request.program = child_program().parent_path() / "missing.exe";
  EXPECT_THROW(run_process(request), SpawnError);
}

TEST(WindowsEnvironment, ValuesAreReadInUtf16AtEveryCall) {
  testing::ScopedEnv value("VELKOR_ENV_TEST", "ação");
  EXPECT_EQ(env_text("VELKOR_ENV_TEST"), "ação");
  ::SetEnvironmentVariableW(L"VELKOR_ENV_TEST", L"C:\\dados\\\u00e7");
  EXPECT_EQ(env_path("VELKOR_ENV_TEST"), fs::path(L"C:\\dados\\\u00e7"));
  // An unpaired surrogate is not valid Unicode: absent as text, unchanged as a path.
  const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), L'\0'};
  ::SetEnvironmentVariableW(L"VELKOR_ENV_TEST", lone);
  EXPECT_EQ(env_text("VELKOR_ENV_TEST"), std::nullopt);
  EXPECT_EQ(env_path("VELKOR_ENV_TEST"), fs::path(std::wstring(lone)));
  ::SetEnvironmentVariableW(L"VELKOR_ENV_TEST", L"");
  EXPECT_EQ(env_text("VELKOR_ENV_TEST"), "");
  ::SetEnvironmentVariableW(L"VELKOR_ENV_TEST", nullptr);
  EXPECT_EQ(env_text("VELKOR_ENV_TEST"), std::nullopt);
  EXPECT_EQ(env_path("VELKOR_ENV_TEST"), std::nullopt);
}

TEST(WindowsKnownFolders, LocalAppDataAndDownloadsAreAbsolute) {
  const auto local = local_app_data_folder();
  ASSERT_TRUE(local.has_value());
  EXPECT_TRUE(local->is_absolute()) << local->string();
  const auto downloads = downloads_folder();
  ASSERT_TRUE(downloads.has_value());
  EXPECT_TRUE(downloads->is_absolute());
  EXPECT_EQ(env_path("LOCALAPPDATA").has_value(), true);
}

// Windows 10 replaces an open target through the rename with POSIX semantics; Wine 8 has no such rename and
// refuses as older Windows did. Either way the target is whole (old or new) and no temporary is left.
TEST(WindowsFiles, ReplaceWithTheTargetOpenKeepsItWholeWineRefusesPosixRename) {
  testing::TempFolder temp;
  const fs::path target = temp / "state.json";
  replace_file(target, "first");
  bool replaced = false;
  {
    HANDLE reader = ::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    try {
      replace_file(target, "second");
      replaced = true;
    } catch (const FileError& error) {
      EXPECT_EQ(error.code(), EACCES) << error.what();
    }
    ::CloseHandle(reader);
  }
  EXPECT_EQ(read_file(target), replaced ? "second" : "first");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temp.path())) ++entries;
  EXPECT_EQ(entries, 1u);
  replace_file(target, "third");  // closed again: replaced in every case
  EXPECT_EQ(read_file(target), "third");
}

TEST(WindowsFiles, CreateNewRefusesAnExistingFile) {
  testing::TempFolder temp;
  const fs::path path = temp / "new.txt";
  EXPECT_TRUE(create_new_file(path, "one"));
  EXPECT_FALSE(create_new_file(path, "two"));
  EXPECT_EQ(read_file(path), "one");
}

}  // namespace
}  // namespace velkor::platform
