// The single-instance channel on Windows, under Wine: hand-overs between starts, the limits and time-outs of
// the pipe, and the names and security that keep another user's objects out.
#include <windows.h>
// After windows.h, which they build on.
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/single_instance.h"
#include "platform/windows/single_instance_names.h"
#include "platform/windows/wide.h"
#include "support/wine.h"

namespace velkor::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using windows::UniqueHandle;

// Each test gets a key of its own, so that the pipes and mutexes of one test never meet another's.
std::string test_key() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string("com.velkor.test.") + info->name() + "." + std::to_string(::GetCurrentProcessId());
}

struct Inbox {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<InstanceMessage> messages;

  void put(InstanceMessage m) {
    std::lock_guard lock(mutex);
    messages.push_back(std::move(m));
    changed.notify_all();
  }
  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, [&] { return messages.size() >= count; });
  }
  std::size_t size() {
    std::lock_guard lock(mutex);
    return messages.size();
  }
};

/// A raw client of the running instance's pipe.
UniqueHandle connect_to(const std::wstring& pipe) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    HANDLE h = ::CreateFileW(pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) return UniqueHandle(h);
    if (::GetLastError() != ERROR_PIPE_BUSY) return UniqueHandle();
    ::WaitNamedPipeW(pipe.c_str(), 200);
  }
  return UniqueHandle();
}

bool send_bytes(HANDLE h, const std::string& bytes) {
  DWORD written = 0;
  return ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
}

/// Reads one byte; nullopt when the server closed its end instead.
std::optional<unsigned char> read_byte(HANDLE h) {
  unsigned char byte = 0;
  DWORD got = 0;
  if (!::ReadFile(h, &byte, 1, &got, nullptr) || got != 1) return std::nullopt;
  return byte;
}

/// A hand-over in the wire form, under a name of the test's choosing.
std::string hand_over_bytes(const std::string& nonce, const std::vector<std::string>& texts) {
  std::string out = "VKS2" + nonce;
  const auto u32 = [&](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); };
  u32(static_cast<std::uint32_t>(texts.size()));
  for (const auto& text : texts) {
    u32(static_cast<std::uint32_t>(text.size()));
    out += text;
  }
  return out;
}

TEST(WindowsSingleInstance, SecondStartHandsOverItsCommandLineAndWorkingDirectory) {
  const std::string key = test_key();
  InstanceClaim first = claim_single_instance(key, {{"C:\\Velkor\\velkor-desktop.exe"}, "C:\\"});
  ASSERT_EQ(first.status, InstanceStatus::Primary);
  ASSERT_NE(first.server, nullptr);
  Inbox inbox;
  first.server->start([&](InstanceMessage m) { inbox.put(std::move(m)); });

  const InstanceMessage second{
      {"C:\\Velkor\\velkor-desktop.exe", "velkor://auth/callback?code=1&state=x", "", "a b\tc", "ação ☕"},
      "C:\\Users\\usuário\\some dir"};
  const InstanceClaim handed = claim_single_instance(key, second);
  EXPECT_EQ(handed.status, InstanceStatus::HandedOver);
  EXPECT_EQ(handed.server, nullptr);
  ASSERT_TRUE(inbox.wait_for(1));
  EXPECT_EQ(inbox.messages[0].args, second.args);
  EXPECT_EQ(inbox.messages[0].cwd, second.cwd);

  // A third start is served the same way.
  EXPECT_EQ(claim_single_instance(key, {{"prog"}, "D:\\"}).status, InstanceStatus::HandedOver);
  ASSERT_TRUE(inbox.wait_for(2));
  EXPECT_EQ(inbox.messages[1].args, std::vector<std::string>{"prog"});

  // Once the running instance has ended, the next start is the running one.
  first.server.reset();
  const InstanceClaim next = claim_single_instance(key, {{"prog"}, "C:\\"});
  EXPECT_EQ(next.status, InstanceStatus::Primary);
}

// A second start in a process of its own: the owner checks of both ends see two processes of one user.
TEST(WindowsSingleInstance, ASecondProcessHandsOverItsDeepLinkAndWorkingDirectory) {
  const std::string key = test_key();
  InstanceClaim first = claim_single_instance(key, {{"prog"}, "C:\\"});
  ASSERT_EQ(first.status, InstanceStatus::Primary);
  Inbox inbox;
  first.server->start([&](InstanceMessage m) { inbox.put(std::move(m)); });

  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const fs::path folder = fs::path(self).parent_path();
  ProcessRequest request;
  request.program = folder / VELKOR_WINDOWS_INSTANCE_CHILD;
  request.args = {key, "velkor://auth/callback?code=42&state=a b"};
  request.working_dir = folder;
  request.deadline = 20s;
  const ProcessResult result = run_process(request);
  EXPECT_EQ(result.exit_code, 0) << result.stdout_text;
  EXPECT_EQ(result.stdout_text.rfind("handed over", 0), 0u) << result.stdout_text;
  ASSERT_TRUE(inbox.wait_for(1));
  const InstanceMessage& got = inbox.messages[0];
  ASSERT_EQ(got.args.size(), 3u);
  EXPECT_NE(got.args[0].find("windows_instance_child"), std::string::npos) << got.args[0];
  EXPECT_EQ(got.args[1], key);
  EXPECT_EQ(got.args[2], "velkor://auth/callback?code=42&state=a b");
  EXPECT_TRUE(fs::equivalent(fs::path(windows::widen_lossy(got.cwd)), folder)) << got.cwd;

  // With the running instance gone, the next process is the running one.
  first.server.reset();
  const ProcessResult alone = run_process(request);
  EXPECT_EQ(alone.exit_code, 3) << alone.stdout_text;
}

// What the pipe refuses: garbage, texts over the limits, bytes after the message. Each peer is closed
// without an answer, and the instance serves the next real start.
TEST(WindowsSingleInstance, MalformedAndOversizedHandOversAreRefusedWithoutStoppingTheServer) {
  const std::string key = test_key();
  InstanceClaim first = claim_single_instance(key, {{"prog"}, "C:\\"});
  ASSERT_EQ(first.status, InstanceStatus::Primary);
  Inbox inbox;
  first.server->start([&](InstanceMessage m) { inbox.put(std::move(m)); });
  const std::wstring pipe = windows::instance_pipe_name(key);

  std::string too_many = "VKS2" + std::string(16, 'n');
  const std::uint32_t count = 65537;
  too_many.append(reinterpret_cast<const char*>(&count), sizeof count);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not the wire form", "GET / HTTP/1.0\r\n\r\n"},
      {"no texts at all", hand_over_bytes(std::string(16, 'z'), {})},
      {"too many texts", too_many},
      {"one text over 1 MiB", hand_over_bytes(std::string(16, 'b'), {"prog", std::string((1u << 20) + 1, 'x'), "/"})},
      {"bytes after the message", hand_over_bytes(std::string(16, 't'), {"prog", "/"}) + "extra"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UniqueHandle peer = connect_to(pipe);
    ASSERT_TRUE(peer);
    send_bytes(peer.get(), c.bytes);  // the server may close the pipe before a long write is done
    EXPECT_EQ(read_byte(peer.get()), std::nullopt);
  }
  // A message just inside the limits is taken.
  const std::string big(1u << 20, 'y');
  EXPECT_EQ(claim_single_instance(key, {{"prog", big}, "C:\\"}).status, InstanceStatus::HandedOver);
  ASSERT_TRUE(inbox.wait_for(1));
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(inbox.size(), 1u);
  EXPECT_EQ(inbox.messages[0].args, (std::vector<std::string>{"prog", big}));
}

// A peer that connects and sends nothing, or half a message, is let go after its time is up.
TEST(WindowsSingleInstance, APeerThatStallsIsLetGoAfterItsTimeLimit) {
  const std::string key = test_key();
  InstanceClaim first = claim_single_instance(key, {{"prog"}, "C:\\"});
  ASSERT_EQ(first.status, InstanceStatus::Primary);
  first.server->start([](InstanceMessage) {});
  const std::wstring pipe = windows::instance_pipe_name(key);

  const std::string whole = hand_over_bytes(std::string(16, 'h'), {"prog", "velkor://auth/callback?code=half", "/"});
  for (const std::string& sent : {std::string(), whole.substr(0, whole.size() / 2)}) {
    SCOPED_TRACE(sent.size());
    UniqueHandle peer = connect_to(pipe);
    ASSERT_TRUE(peer);
    if (!sent.empty()) {
      ASSERT_TRUE(send_bytes(peer.get(), sent));
    }
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(read_byte(peer.get()), std::nullopt);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GT(took, 1500ms);
    EXPECT_LT(took, 5s);
  }
}

// Stalled peers, a few or a flood, while a real second start comes: it is handed over at once, and once.
TEST(WindowsSingleInstance, StalledConnectionsDoNotKeepASecondStartOut) {
  const std::string key = test_key();
  InstanceClaim first = claim_single_instance(key, {{"prog"}, "C:\\"});
  ASSERT_EQ(first.status, InstanceStatus::Primary);
  Inbox inbox;
  first.server->start([&](InstanceMessage m) { inbox.put(std::move(m)); });
  const std::wstring pipe = windows::instance_pipe_name(key);

  for (const std::size_t stalled : {std::size_t{3}, std::size_t{200}}) {
    SCOPED_TRACE(stalled);
    std::vector<UniqueHandle> peers;
    for (std::size_t i = 0; i < stalled; ++i) {
      UniqueHandle peer = connect_to(pipe);
      ASSERT_TRUE(peer) << "connection " << i;
      peers.push_back(std::move(peer));
    }
    const std::size_t before = inbox.size();
    const std::string link = "velkor://auth/callback?code=" + std::to_string(stalled);
    const auto started = std::chrono::steady_clock::now();
    std::optional<InstanceClaim> handed;
    std::string error;
    try {
      handed = claim_single_instance(key, {{"prog", link}, "C:\\"});
    } catch (const std::exception& e) {
      error = e.what();
    }
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(handed.has_value()) << error;
    EXPECT_EQ(handed->status, InstanceStatus::HandedOver);
    EXPECT_LT(took, 3s);
    ASSERT_TRUE(inbox.wait_for(before + 1));
    std::this_thread::sleep_for(300ms);
    std::lock_guard lock(inbox.mutex);
    ASSERT_EQ(inbox.messages.size(), before + 1);
    EXPECT_EQ(inbox.messages.back().args, (std::vector<std::string>{"prog", link}));
  }
}

// A client that missed the answer and asks again under the same name is answered, and heard once.
TEST(WindowsSingleInstance, AHandOverRetriedUnderItsNameArrivesOnce) {
  const std::string key = test_key();
  InstanceClaim first = claim_single_instance(key, {{"prog"}, "C:\\"});
  ASSERT_EQ(first.status, InstanceStatus::Primary);
  Inbox inbox;
  first.server->start([&](InstanceMessage m) { inbox.put(std::move(m)); });
  const std::wstring pipe = windows::instance_pipe_name(key);

  const std::string wire = hand_over_bytes("0123456789abcdef", {"prog", "velkor://auth/callback?code=1", "C:\\x"});
  for (int attempt = 0; attempt < 3; ++attempt) {
    UniqueHandle peer = connect_to(pipe);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(send_bytes(peer.get(), wire));
    EXPECT_EQ(read_byte(peer.get()), std::optional<unsigned char>(0x06)) << "attempt " << attempt;
  }
  EXPECT_EQ(claim_single_instance(key, {{"prog", "next"}, "C:\\"}).status, InstanceStatus::HandedOver);
  ASSERT_TRUE(inbox.wait_for(2));
  std::this_thread::sleep_for(200ms);
  std::lock_guard lock(inbox.mutex);
  ASSERT_EQ(inbox.messages.size(), 2u);
  EXPECT_EQ(inbox.messages[0].args, (std::vector<std::string>{"prog", "velkor://auth/callback?code=1"}));
  EXPECT_EQ(inbox.messages[0].cwd, "C:\\x");
  EXPECT_EQ(inbox.messages[1].args, (std::vector<std::string>{"prog", "next"}));
}

// The running instance listens late (still starting): the second start's first attempts time out, and the
// instance, which finds the same hand-over again, takes it once.
TEST(WindowsSingleInstance, AHandOverThatWaitedForALateInstanceArrivesOnce) {
  const std::string key = test_key();
  InstanceClaim first = claim_single_instance(key, {{"prog"}, "C:\\"});
  ASSERT_EQ(first.status, InstanceStatus::Primary);
  std::optional<InstanceClaim> handed;
  std::thread second([&] {
    handed = claim_single_instance(key, {{"prog", "velkor://auth/callback?code=late"}, "C:\\"});
  });
  std::this_thread::sleep_for(4500ms);  // beyond the first attempts of the second start
  Inbox inbox;
  first.server->start([&](InstanceMessage m) { inbox.put(std::move(m)); });
  second.join();
  ASSERT_TRUE(handed.has_value());
  EXPECT_EQ(handed->status, InstanceStatus::HandedOver);
  ASSERT_TRUE(inbox.wait_for(1));
  std::this_thread::sleep_for(300ms);
  std::lock_guard lock(inbox.mutex);
  ASSERT_EQ(inbox.messages.size(), 1u);
  EXPECT_EQ(inbox.messages[0].args, (std::vector<std::string>{"prog", "velkor://auth/callback?code=late"}));
}

// Anybody may make a pipe of any name; one made before the running instance (by another user, waiting for
// command lines) is not listened beside, and the claim fails. Wine 8 ignores FILE_FLAG_FIRST_PIPE_INSTANCE;
// there, a later start still refuses to hand over to another user's pipe server (its owner is checked).
TEST(WindowsSingleInstance, APipeNameAlreadyTakenIsRefusedOnWindowsNotUnderWine) {
  if (test::running_under_wine()) GTEST_SKIP() << "Wine does not honour FILE_FLAG_FIRST_PIPE_INSTANCE";
  const std::string key = test_key();
  const std::wstring pipe = windows::instance_pipe_name(key);
  UniqueHandle squatter(::CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                           PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr));
  ASSERT_TRUE(squatter);
  EXPECT_THROW(claim_single_instance(key, {{"prog"}, "C:\\"}), SingleInstanceError);
  // Once it is gone the name is free again.
  squatter.reset();
  EXPECT_EQ(claim_single_instance(key, {{"prog"}, "C:\\"}).status, InstanceStatus::Primary);
}

TEST(WindowsSingleInstance, NamesArePerUserAndTheObjectsGrantOnlyThatUser) {
  const std::string key = test_key();
  const std::wstring sid = windows::current_user_sid();
  ASSERT_EQ(sid.rfind(L"S-1-", 0), 0u);
  const std::wstring pipe = windows::instance_pipe_name(key);
  const std::wstring mutex = windows::instance_mutex_name(key);
  EXPECT_EQ(pipe.rfind(L"\\\\.\\pipe\\" + windows::widen_lossy(key) + L"-" + sid + L"-", 0), 0u);
  EXPECT_EQ(mutex, L"Local\\" + windows::widen_lossy(key) + L"-" + sid);
  // A backslash in the key cannot move the objects into another namespace.
  EXPECT_EQ(windows::instance_mutex_name("a\\b"), L"Local\\a_b-" + sid);

  InstanceClaim first = claim_single_instance(key, {{"prog"}, "C:\\"});
  ASSERT_EQ(first.status, InstanceStatus::Primary);
  UniqueHandle client = connect_to(pipe);
  ASSERT_TRUE(client);
  UniqueHandle held(::OpenMutexW(READ_CONTROL, FALSE, mutex.c_str()));
  ASSERT_TRUE(held);
  for (HANDLE object : {client.get(), held.get()}) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(::GetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                                &descriptor),
              ERROR_SUCCESS);
    ASSERT_NE(dacl, nullptr);
    EXPECT_EQ(dacl->AceCount, 1);
    void* ace = nullptr;
    ASSERT_TRUE(::GetAce(dacl, 0, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    LPWSTR text = nullptr;
    ASSERT_TRUE(::ConvertSidToStringSidW(&allowed->SidStart, &text));
    EXPECT_EQ(std::wstring(text), sid);
    ::LocalFree(text);
    ::LocalFree(descriptor);
  }
}

TEST(WindowsSingleInstance, CurrentCommandLineStartsWithTheProgram) {
  const InstanceMessage mine = current_instance_message();
  ASSERT_FALSE(mine.args.empty());
  EXPECT_NE(mine.args.front().find("platform_windows_tests"), std::string::npos);
  wchar_t cwd[MAX_PATH];
  ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, cwd), 0u);
  EXPECT_EQ(mine.cwd, windows::narrow(cwd).value());
}

}  // namespace
}  // namespace velkor::platform
