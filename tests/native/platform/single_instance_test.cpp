/*
 * Runs the first and later starts of a single-instance program inside one test process, over a
 * real lock file and Unix socket in a private folder. The first claim becomes Primary and gets a
 * server, whose start method passes incoming messages to an Inbox; later claims with the same key
 * send their arguments and working directory there and return HandedOver. Other tests speak to the
 * socket directly, with junk, stalled connections or repeated messages, to check that a real
 * hand-over still arrives exactly once. The fixture changes process-wide environment variables, so
 * these tests cannot run in parallel threads.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/single_instance.h"

namespace {

using namespace velkor::platform;
namespace fs = std::filesystem;

// The lock file, the socket and the fallback folder all take their names from this key.
constexpr const char* kKey = "com.velkor.desktop";

// A private runtime folder for the test, put in XDG_RUNTIME_DIR for its duration.
class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X characters in place, so this must be a writable array. The path is
    // short because the socket's full path has to fit in sun_path, 108 bytes on Linux.
    char pattern[] = "/tmp/shell-instance-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // An optional tells a variable that was unset from one that was set but empty, so that restore
    // can bring back either state.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_runtime_ = old;
    if (const char* old = std::getenv("TMPDIR")) saved_tmp_ = old;
    ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  // Claims and servers are locals of the test body, so they are gone before the folder is removed
  // here. The error_code form keeps a failed removal from throwing.
  void TearDown() override {
    restore("XDG_RUNTIME_DIR", saved_runtime_);
    restore("TMPDIR", saved_tmp_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

  fs::path dir_;
  std::optional<std::string> saved_runtime_;
  std::optional<std::string> saved_tmp_;
};

// Carries messages from the server's callback to the test. The callback runs on another thread: a
// claim made on the test's own thread blocks until the server has answered it.
struct Inbox {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<InstanceMessage> messages;

  void put(InstanceMessage m) {
    std::lock_guard lock(mutex);
    messages.push_back(std::move(m));
    changed.notify_all();
  }
  // The condition looks at the stored count, so messages that came before the wait also satisfy
  // it. It returns false after ten seconds. More messages than asked for pass too, so tests that
  // expect exactly one check the size as well.
  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return messages.size() >= count; });
  }
};

TEST_F(SingleInstanceTest, SecondStartHandsOverItsArgumentsAndWorkingDirectory) {
  InstanceClaim first = claim_single_instance(kKey, {{"/usr/bin/velkor-desktop"}, "/"});
  ASSERT_EQ(first.status, InstanceStatus::Primary);
  ASSERT_NE(first.server, nullptr);
  EXPECT_TRUE(fs::exists(dir_ / "com.velkor.desktop.lock"));
  EXPECT_TRUE(fs::exists(dir_ / "com.velkor.desktop.sock"));
  Inbox inbox;
  first.server->start([&](InstanceMessage m) { inbox.put(std::move(m)); });

  // Covers texts that a separator-based format would damage: an empty argument, one with a space
  // and a tab, and one outside ASCII.
  const InstanceMessage second{{"/usr/bin/velkor-desktop", "velkor://auth/callback?code=1", "", "a b\tc", "ção"},
                               "/home/user/some dir"};
  const InstanceClaim handed = claim_single_instance(kKey, second);
  EXPECT_EQ(handed.status, InstanceStatus::HandedOver);
  EXPECT_EQ(handed.server, nullptr);

  ASSERT_TRUE(inbox.wait_for(1));
  EXPECT_EQ(inbox.messages[0].args, second.args);
  EXPECT_EQ(inbox.messages[0].cwd, second.cwd);

  // A third start is served the same way.
  EXPECT_EQ(claim_single_instance(kKey, {{"prog"}, "/tmp"}).status, InstanceStatus::HandedOver);
  ASSERT_TRUE(inbox.wait_for(2));
  EXPECT_EQ(inbox.messages[1].args, std::vector<std::string>{"prog"});

  // Once the running instance has ended, the next start is the running one.
  first.server.reset();
  // Ending the server removes its socket file, and the claim below shows that the lock has been
  // released too.
  EXPECT_FALSE(fs::exists(dir_ / "com.velkor.desktop.sock"));
  const InstanceClaim next = claim_single_instance(kKey, {{"prog"}, "/"});
  EXPECT_EQ(next.status, InstanceStatus::Primary);
}

TEST_F(SingleInstanceTest, StaleSocketOfAnEndedInstanceIsReplaced) {
  // What a crashed instance leaves behind: a bound socket file nobody listens on, and a free lock.
  const fs::path socket_path = dir_ / "com.velkor.desktop.sock";
  {
    // Binding creates the socket file and closing the descriptor leaves it on disk. Connecting to
    // it is then refused, while binding the same path again would fail, so the next claim has to
    // clear it away before it can listen.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket_path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  ASSERT_TRUE(fs::exists(socket_path));

  InstanceClaim first = claim_single_instance(kKey, {{"prog"}, "/"});
  ASSERT_EQ(first.status, InstanceStatus::Primary);
  Inbox inbox;
  first.server->start([&](InstanceMessage m) { inbox.put(std::move(m)); });
  EXPECT_EQ(claim_single_instance(kKey, {{"prog", "x"}, "/"}).status, InstanceStatus::HandedOver);
  ASSERT_TRUE(inbox.wait_for(1));
  EXPECT_EQ(inbox.messages[0].args, (std::vector<std::string>{"prog", "x"}));
}

TEST_F(SingleInstanceTest, GarbageOnTheSocketDoesNotStopTheServer) {
  InstanceClaim first = claim_single_instance(kKey, {{"prog"}, "/"});
  ASSERT_EQ(first.status, InstanceStatus::Primary);
  Inbox inbox;
  first.server->start([&](InstanceMessage m) { inbox.put(std::move(m)); });
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = (dir_ / "com.velkor.desktop.sock").string();
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // These bytes do not begin with the VKS2 tag that opens a hand-over, so they must be dropped
    // without reaching the inbox.
    const char junk[] = "GET / HTTP/1.0\r\n\r\n";
    ASSERT_GT(::send(fd, junk, sizeof junk, 0), 0);
    ::close(fd);
  }
  EXPECT_EQ(claim_single_instance(kKey, {{"prog", "after"}, "/"}).status, InstanceStatus::HandedOver);
  ASSERT_TRUE(inbox.wait_for(1));
  EXPECT_EQ(inbox.messages.size(), 1u);
  EXPECT_EQ(inbox.messages[0].args, (std::vector<std::string>{"prog", "after"}));
}

/// A local connection to the running instance's socket; -1 when it could not be made.
int connect_to(const fs::path& socket_path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socket_path.c_str(), sizeof addr.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

/// A hand-over in the wire form, under a name of the test's choosing.
std::string hand_over_bytes(const std::string& nonce, const std::vector<std::string>& texts) {
  // The form is the tag, the nonce, a 32-bit count, then each text as a 32-bit length and its
  // bytes. The last text is the working directory. With a 16-character nonce, {"prog", "/"} takes
  // 4 + 16 + 4 + 8 + 5 = 37 bytes. No length is written for the nonce, so callers pass exactly 16
  // characters.
  std::string out = "VKS2" + nonce;
  // Numbers go out in the machine's own byte order, which suits a socket whose two ends are on the
  // same machine.
  const auto u32 = [&](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); };
  u32(static_cast<std::uint32_t>(texts.size()));
  for (const auto& text : texts) {
    u32(static_cast<std::uint32_t>(text.size()));
    out += text;
  }
  return out;
}

// Holds the stalled peers open for a whole round and closes them when it ends, including when a
// failed assertion leaves the test early.
class Connections {
 public:
  ~Connections() {
    for (int fd : fds) ::close(fd);
  }
  std::vector<int> fds;
};

// Stalled peers, a few or a flood, while a real second start comes: it is handed over at once, and once.
TEST_F(SingleInstanceTest, StalledConnectionsDoNotKeepASecondStartOut) {
  InstanceClaim first = claim_single_instance(kKey, {{"prog"}, "/"});
  ASSERT_EQ(first.status, InstanceStatus::Primary);
  Inbox inbox;
  first.server->start([&](InstanceMessage m) { inbox.put(std::move(m)); });
  const fs::path socket_path = dir_ / "com.velkor.desktop.sock";

  // Both ends of each connection belong to this process, so the connections the server accepts
  // count against the same descriptor limit as the peers held here.
  for (const std::size_t stalled : {std::size_t{3}, std::size_t{1000}}) {
    SCOPED_TRACE(stalled);
    Connections peers;
    for (std::size_t i = 0; i < stalled; ++i) {
      const int fd = connect_to(socket_path);
      ASSERT_GE(fd, 0) << "connection " << i;
      peers.fds.push_back(fd);
    }
    // One peer that sent half a message and stalls.
    const std::string half = hand_over_bytes(std::string(16, 'h'), {"prog", "velkor://auth/callback?code=half", "/"});
    const int partial = connect_to(socket_path);
    ASSERT_GE(partial, 0);
    peers.fds.push_back(partial);
    // The message is 73 bytes long and 36 are sent: everything up to the link's length, but none
    // of the link. MSG_NOSIGNAL turns a connection closed by the server into an error instead of a
    // signal that would end the process.
    ASSERT_GT(::send(partial, half.data(), half.size() / 2, MSG_NOSIGNAL), 0);

    // More stalled peers arrive while the second start hands over.
    std::thread more([&] {
      for (std::size_t i = 0; i < stalled; ++i) {
        const int fd = connect_to(socket_path);
        if (fd >= 0) ::close(fd);
      }
    });
    // The inbox is shared by both rounds, so this is 0 in the first and 1 in the second.
    const std::size_t before = inbox.messages.size();
    const std::string link = "velkor://auth/callback?code=" + std::to_string(stalled);
    const auto started = std::chrono::steady_clock::now();
    std::optional<InstanceClaim> handed;
    std::string error;
    // The exception is kept as text and reported after the join. Leaving the test while the other
    // thread is still joinable would terminate the process.
    try {
      handed = claim_single_instance(kKey, {{"prog", link}, "/"});
    } catch (const std::exception& e) {
      error = e.what();
    }
    const auto took = std::chrono::steady_clock::now() - started;
    more.join();
    ASSERT_TRUE(handed.has_value()) << error;
    EXPECT_EQ(handed->status, InstanceStatus::HandedOver);
    EXPECT_LT(took, std::chrono::seconds(3));
    ASSERT_TRUE(inbox.wait_for(before + 1));
    // Leaves time for a duplicate to show up; waiting for the count alone would pass before a
    // second copy arrived.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::lock_guard lock(inbox.mutex);
    ASSERT_EQ(inbox.messages.size(), before + 1);
    EXPECT_EQ(inbox.messages.back().args, (std::vector<std::string>{"prog", link}));
  }
}

// A client that missed the answer and asks again under the same name is answered, and heard once.
TEST_F(SingleInstanceTest, AHandOverRetriedUnderItsNameArrivesOnce) {
  InstanceClaim first = claim_single_instance(kKey, {{"prog"}, "/"});
  ASSERT_EQ(first.status, InstanceStatus::Primary);
  Inbox inbox;
  first.server->start([&](InstanceMessage m) { inbox.put(std::move(m)); });
  const fs::path socket_path = dir_ / "com.velkor.desktop.sock";

  const std::string nonce = "0123456789abcdef";
  const std::string wire = hand_over_bytes(nonce, {"prog", "velkor://auth/callback?code=1", "/home"});
  // The same bytes go out on three new connections. Each must be acknowledged with 0x06, yet only
  // the first may reach the inbox, because the server knows the nonce again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = connect_to(socket_path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL), static_cast<ssize_t>(wire.size()));
    char ack = 0;
    EXPECT_EQ(::recv(fd, &ack, 1, 0), 1) << "attempt " << attempt;
    EXPECT_EQ(ack, 0x06);
    ::close(fd);
  }
  // Another hand-over, under another name, is heard.
  EXPECT_EQ(claim_single_instance(kKey, {{"prog", "next"}, "/"}).status, InstanceStatus::HandedOver);
  ASSERT_TRUE(inbox.wait_for(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::lock_guard lock(inbox.mutex);
  // Three attempts under one name count as one message, and the claim after them adds the second.
  ASSERT_EQ(inbox.messages.size(), 2u);
  EXPECT_EQ(inbox.messages[0].args, (std::vector<std::string>{"prog", "velkor://auth/callback?code=1"}));
  EXPECT_EQ(inbox.messages[0].cwd, "/home");
  EXPECT_EQ(inbox.messages[1].args, (std::vector<std::string>{"prog", "next"}));
}

// The running instance answers late (still starting): the second start gives up on its first attempts and
// tries again, and the instance, which finds the same hand-over on every connection, takes it once.
TEST_F(SingleInstanceTest, AHandOverThatWaitedForALateInstanceArrivesOnce) {
  InstanceClaim first = claim_single_instance(kKey, {{"prog"}, "/"});
  ASSERT_EQ(first.status, InstanceStatus::Primary);
  std::optional<InstanceClaim> handed;
  // The claim blocks until the server answers, and the server is started further down, so it needs
  // a thread of its own. Its result is read only after the join.
  std::thread second([&] {
    handed = claim_single_instance(kKey, {{"prog", "velkor://auth/callback?code=late"}, "/"});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(5500));  // beyond the first attempts of the second start
  Inbox inbox;
  first.server->start([&](InstanceMessage m) { inbox.put(std::move(m)); });
  second.join();
  ASSERT_TRUE(handed.has_value());
  EXPECT_EQ(handed->status, InstanceStatus::HandedOver);
  ASSERT_TRUE(inbox.wait_for(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::lock_guard lock(inbox.mutex);
  ASSERT_EQ(inbox.messages.size(), 1u);
  EXPECT_EQ(inbox.messages[0].args, (std::vector<std::string>{"prog", "velkor://auth/callback?code=late"}));
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderAPrivateTemporaryFolderIsUsed) {
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", dir_.c_str(), 1);
  // The user's number is part of the name, so users who share a temporary folder stay apart: user
  // 1000 gets com.velkor.desktop-1000.
  const fs::path expected = dir_ / ("com.velkor.desktop-" + std::to_string(::geteuid()));
  EXPECT_EQ(single_instance_dir(kKey), expected);
  struct stat st {};
  // The call above has to create the folder as well as name it, and with access for its owner
  // alone.
  ASSERT_EQ(::stat(expected.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A runtime folder that does not exist falls back the same way.
  ::setenv("XDG_RUNTIME_DIR", (dir_ / "missing").c_str(), 1);
  // The folder is already there this time, and is accepted because its mode is still 0700.
  EXPECT_EQ(single_instance_dir(kKey), expected);

  // A folder that others may enter is not used.
  ASSERT_EQ(::chmod(expected.c_str(), 0755), 0);
  // Mode 0755 is refused with an exception even though the folder belongs to the same user; the
  // permissions are not tightened silently.
  EXPECT_THROW(single_instance_dir(kKey), SingleInstanceError);
}

TEST(CurrentInstance, CommandLineStartsWithTheProgram) {
  const InstanceMessage mine = current_instance_message();
  ASSERT_FALSE(mine.args.empty());
  // Ties the test to the name of its own executable: renaming that binary breaks this check.
  EXPECT_NE(mine.args.front().find("platform_tests"), std::string::npos);
  EXPECT_EQ(mine.cwd, fs::current_path().string());
}

}  // namespace
