// The Secret Service vault against real daemons: a session bus of the test's own (dbus-daemon) and, where
// the test asks for one, a GNOME Keyring daemon with an unlocked login keyring on it, or the stand-in
// Secret Service (tests/stand-ins/secret-service) whose keyring is locked and whose prompts nobody answers.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/linux/user_key_protector.h"
#include "support/temp_folder.h"

namespace velkor::platform {
namespace {

/// A child process with its own environment, its standard input fed `input` and its descriptor 3 (or
/// standard output) read back as needed; ended and collected with the object.
class Child {
 public:
  Child(std::vector<std::string> argv, std::vector<std::string> env, const std::string& input) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<char*> args;
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& item : env) envp.push_back(item.data());
    envp.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 3);  // a new descriptor: dup2 leaves close-on-exec off
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execvpe(args[0], args.data(), envp.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    if (!input.empty()) (void)!::write(in[1], input.data(), input.size());
    ::close(in[1]);
    out_ = out[0];
  }
  ~Child() {
    ::close(out_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  /// The first line written to descriptor 3, waiting up to ten seconds.
  std::string first_line() {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t got = ::read(out_, buffer, sizeof buffer);
      if (got <= 0) break;
      line.append(buffer, static_cast<std::size_t>(got));
    }
    return line.substr(0, line.find('\n'));
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

std::string command_output(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    ::pclose(pipe);
  }
  return text;
}

/// Each test needs a process of its own, as ctest runs them: GDBus and libsecret keep the first session bus
/// that the process reached until the process ends.
class SecretServiceVaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool bus_used = false;
    if (bus_used) GTEST_SKIP() << "run on its own: this process already reached another test's session bus";
    bus_used = true;
    for (const char* sub : {"data", "run", "home"}) std::filesystem::create_directories(dir_ / sub);
    std::filesystem::permissions(dir_ / "run", std::filesystem::perms::owner_all);
    env_ = {"PATH=" + std::string(::getenv("PATH") ? ::getenv("PATH") : "/usr/bin:/bin"),
            "HOME=" + (dir_ / "home").string(), "XDG_DATA_HOME=" + (dir_ / "data").string(),
            "XDG_RUNTIME_DIR=" + (dir_ / "run").string()};
    bus_ = std::make_unique<Child>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3"}, env_, "");
    const std::string address = bus_->first_line();
    ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
    address_.emplace("DBUS_SESSION_BUS_ADDRESS", address);
    env_.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
  }

  /// Starts a keyring daemon whose login keyring is unlocked with an empty password, and waits until it
  /// owns the Secret Service's name (asking the name itself before that would start another daemon).
  void start_keyring() {
    keyring_ = std::make_unique<Child>(
        std::vector<std::string>{"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, env_,
        "\n");
    wait_for_secret_service();
  }

  void start_locked_stand_in() {
    keyring_ = std::make_unique<Child>(std::vector<std::string>{"/usr/bin/python3", VELKOR_SOURCE_DIR
                                                                "/tests/stand-ins/secret-service/secret_service.py"},
                                       env_, "");
    wait_for_secret_service();
  }

  /// Locks or unlocks the stand-in's keyring, as a user would.
  static void set_stand_in_locked(bool locked) {
    const std::string answer = command_output(
        std::string("gdbus call --session --dest org.freedesktop.secrets --object-path /dev/velkor/test --method "
                    "dev.velkor.Test.SecretService.") +
        (locked ? "Lock" : "Unlock") + " 2>&1");
    ASSERT_EQ(answer, "()\n");
  }

  void wait_for_secret_service() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const std::string ask =
        "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
        "--method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null";
    while (command_output(ask).find("true") == std::string::npos) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the Secret Service did not start";
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  testing::TempFolder dir_;
  testing::ScopedEnv display_{"DISPLAY", std::nullopt};
  std::optional<testing::ScopedEnv> address_;
  std::vector<std::string> env_;
  std::unique_ptr<Child> bus_;
  std::unique_ptr<Child> keyring_;
};

TEST_F(SecretServiceVaultTest, AnUnlockedKeyringKeepsTheKey) {
  start_keyring();
  auto vault = make_secret_service_vault();
  EXPECT_EQ(vault->load(), std::nullopt);
  const std::string key(64, 'b');
  vault->store(key);
  EXPECT_EQ(make_secret_service_vault()->load(), key);

  auto protector = make_user_key_protector(make_secret_service_vault(), dir_ / "config" / "protector.key");
  const std::string sealed = protector->protect("session", "secret");
  EXPECT_EQ(sealed.substr(0, 4), "VKS1");
  EXPECT_EQ(make_user_key_protector(make_secret_service_vault(), {})->unprotect("session", sealed), "secret");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "config"));
}

/// A locked keyring that cannot ask for its password (no display here) keeps the key out of reach: what it
/// protected is kept, never taken for data without a key, and new data is sealed with the key file.
TEST_F(SecretServiceVaultTest, ALockedKeyringKeepsItsDataAndGivesWayToTheKeyFile) {
  start_keyring();
  auto protector = make_user_key_protector(make_secret_service_vault(), dir_ / "config" / "protector.key");
  const std::string sealed = protector->protect("session", "secret");
  ASSERT_EQ(sealed.substr(0, 4), "VKS1");
  const std::string locked = command_output(
      "gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets "
      "--method org.freedesktop.Secret.Service.Lock \"['/org/freedesktop/secrets/collection/login']\" 2>&1");
  ASSERT_NE(locked.find("/collection/login"), std::string::npos) << locked;

  EXPECT_THROW(make_secret_service_vault()->load(), KeyVaultLocked);
  try {
    protector->unprotect("session", sealed);
    ADD_FAILURE() << "a locked keyring opened the data";
  } catch (const NoKeyVault&) {
    ADD_FAILURE() << "a locked keyring is a vault that answers";
  } catch (const ProtectorUnavailable&) {
  }
  const std::string other = protector->protect("session", "other");
  EXPECT_EQ(other.substr(0, 4), "VKF1");
  EXPECT_EQ(protector->unprotect("session", other), "other");
}

/// A locked keyring whose unlock prompt nobody answers: each call gives up within the vault's time, new data
/// is sealed with the key file, and once the keyring opens the key moves into it.
TEST_F(SecretServiceVaultTest, APromptNobodyAnswersTimesOutIntoTheKeyFileUntilTheKeyringOpens) {
  start_locked_stand_in();
  const auto key_file = dir_ / "config" / "protector.key";
  auto protector = make_user_key_protector(make_secret_service_vault(std::chrono::milliseconds(500)), key_file);
  const auto timed_protect = [&](std::string_view entry, std::string_view plain) {
    const auto started = std::chrono::steady_clock::now();
    std::string sealed = protector->protect(entry, plain);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << entry;
    return sealed;
  };

  // No key kept yet: keeping one needs the locked collection, whose prompt is never answered.
  const std::string token = timed_protect("github-token", "ghp_x");
  EXPECT_EQ(token.substr(0, 4), "VKF1");
  EXPECT_TRUE(std::filesystem::exists(key_file));
  EXPECT_EQ(protector->unprotect("github-token", token), "ghp_x");

  set_stand_in_locked(false);
  const std::string session = timed_protect("session", "secret");
  EXPECT_EQ(session.substr(0, 4), "VKS1");
  EXPECT_FALSE(std::filesystem::exists(key_file));
  EXPECT_EQ(protector->unprotect("github-token", token), "ghp_x");
  EXPECT_EQ(protector->unprotect("session", session), "secret");

  // Locked again, now with the key inside: its unlock prompt is never answered either.
  set_stand_in_locked(true);
  EXPECT_THROW(protector->unprotect("session", session), KeyVaultLocked);
  EXPECT_EQ(timed_protect("session", "again").substr(0, 4), "VKF1");
}

/// A keyring daemon that the bus starts on demand, with no login keyring set up, has no collection to keep
/// the key in: that is no vault, and the configuration folder's key file serves.
TEST_F(SecretServiceVaultTest, AKeyringWithoutACollectionIsNoVault) {
  auto vault = make_secret_service_vault();
  EXPECT_EQ(vault->load(), std::nullopt);
  EXPECT_THROW(vault->store(std::string(64, 'c')), NoKeyVault);

  auto protector = make_user_key_protector(make_secret_service_vault(), dir_ / "config" / "protector.key");
  const std::string sealed = protector->protect("session", "secret");
  EXPECT_EQ(sealed.substr(0, 4), "VKF1");
  EXPECT_EQ(protector->unprotect("session", sealed), "secret");
}

}  // namespace
}  // namespace velkor::platform
