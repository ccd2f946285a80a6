#include <sys/stat.h>

#include "base/base64.h"
#include "base/path_text.h"
#include "core/secure_store.h"
#include "core_fixture.h"
#include "support/skip.h"
#ifdef _WIN32
#include "support/dpapi_protector.h"
#else
#include "platform/linux/user_key_protector.h"
#endif

namespace velkor::core {
namespace {

using records::DesktopSecureSessionState;
using testing::failure_text;

/// A protector whose every call fails in the way it is told, counting calls.
class ScriptedProtector final : public platform::Protector {
 public:
  enum class Mode { Unavailable, DataFailure };
  explicit ScriptedProtector(Mode mode) : mode_(mode) {}
  std::string protect(std::string_view, std::string_view) override { fail(); }
  std::string unprotect(std::string_view, std::string_view) override { fail(); }

 private:
  [[noreturn]] void fail() {
    if (mode_ == Mode::Unavailable) throw platform::ProtectorUnavailable("Falha ao executar PowerShell DPAPI: gone");
    throw base::Failure("DPAPI falhou: refused");
  }
  Mode mode_;
};

class SecureStoreTest : public testing::CoreTest {
 protected:
#ifdef _WIN32
  void SetUp() override {
    if (test::running_under_wine()) set_protector(std::make_shared<testing::DirectDpapiProtector>());
  }
#endif
  // On Linux the system's protector of these tests finds no Secret Service (the session bus does not
  // exist), so the key goes to this configuration folder.
  std::filesystem::path config() const { return root_ / "config"; }
  std::filesystem::path key_file() const { return config() / "VelkorAI" / "protector.key"; }
#ifndef _WIN32
  testing::ScopedEnv bus_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (root_ / "no-bus").string()};
  testing::ScopedEnv display_{"DISPLAY", std::nullopt};
  testing::ScopedEnv config_{"XDG_CONFIG_HOME", config().string()};
#endif
  std::filesystem::path session_file() const { return data() / "auth" / "session.dpapi"; }
  std::filesystem::path token_file() const { return data() / "auth" / "github-token.dpapi"; }
  /// Writes `plain` to the session file protected as the store itself would.
  void store_protected_session(const std::string& plain) {
    std::filesystem::create_directories(session_file().parent_path());
    testing::write_bytes(session_file(), current_protector()->protect("session", plain));
  }
};

TEST_F(SecureStoreTest, SessionIsStoredNormalisedAndProtected) {
  VELKOR_SKIP_ON_WINDOWS("the key file and the permission bits are the Linux stand-in's");
  EXPECT_EQ(auth_secure_get_session(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(data()));

  EXPECT_TRUE(auth_secure_set_session({"  access-1 \n", "\xC2\xA0refresh-1 ", "   "}));
  const auto stored = auth_secure_get_session();
  EXPECT_EQ(stored, (DesktopSecureSessionState{"access-1", "refresh-1", std::nullopt}));
  EXPECT_EQ(records::to_compact_json(*stored),
            "{\"accessToken\":\"access-1\",\"refreshToken\":\"refresh-1\",\"userJson\":null}");

  const std::string bytes = testing::read_bytes(session_file());
  EXPECT_EQ(bytes.find("access-1"), std::string::npos);
  auto mode_of = [](const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.string().c_str(), &info);
    return info.st_mode & 0777;
  };
  EXPECT_EQ(mode_of(data() / "auth"), 0700u);
  EXPECT_EQ(mode_of(session_file()), 0600u);
  EXPECT_EQ(mode_of(key_file()), 0600u);
  EXPECT_EQ(bytes.find("refresh-1"), std::string::npos);

  EXPECT_TRUE(auth_secure_set_session({"a2", "r2", " {\"name\":\"Ana\"} "}));
  EXPECT_EQ(auth_secure_get_session(), (DesktopSecureSessionState{"a2", "r2", "{\"name\":\"Ana\"}"}));

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(data() / "auth"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"session.dpapi"}));
}

#ifndef _WIN32
TEST_F(SecureStoreTest, ACopyOfTheDataFolderAloneRevealsNothing) {
  EXPECT_TRUE(auth_secure_set_session({"access-1", "refresh-1", std::nullopt}));
  EXPECT_TRUE(auth_secure_set_github_token("ghp_copy"));
  testing::TempFolder elsewhere;
  std::filesystem::copy(data(), elsewhere / "VelkorAI", std::filesystem::copy_options::recursive);

  // Another user or machine with the copy: its own configuration folder, no key of ours.
  testing::ScopedEnv local("LOCALAPPDATA", elsewhere.path().string());
  testing::ScopedEnv config("XDG_CONFIG_HOME", (elsewhere / "config").string());
  EXPECT_EQ(auth_secure_get_session(), std::nullopt);
  EXPECT_EQ(auth_secure_get_github_token(), std::nullopt);
}
#endif

TEST_F(SecureStoreTest, BlankTokensAreRefusedAndTheStoredSessionStays) {
  EXPECT_TRUE(auth_secure_set_session({"a", "r", std::nullopt}));
  const std::string before = testing::read_bytes(session_file());
  for (const DesktopSecureSessionState& bad :
       {DesktopSecureSessionState{"  ", "r", std::nullopt}, DesktopSecureSessionState{"a", "\t", "{}"},
        DesktopSecureSessionState{"", "", std::nullopt}}) {
    EXPECT_EQ(failure_text([&] { auth_secure_set_session(bad); }), "Sessão inválida para persistência segura.");
  }
  EXPECT_EQ(testing::read_bytes(session_file()), before);
}

TEST_F(SecureStoreTest, LargeSessionRoundTrips) {
  std::string user = "{\"bio\":\"";
  while (user.size() < 40 * 1024) user += "perfil longo ";
  user += "\"}";
  const DesktopSecureSessionState session{"access", "refresh", user};
  EXPECT_TRUE(auth_secure_set_session(session));
  EXPECT_EQ(auth_secure_get_session(), session);
}

TEST_F(SecureStoreTest, UnusableSessionFilesAreDeletedAndAnswerNull) {
  VELKOR_SKIP_ON_WINDOWS("the other user's file is made with the Linux local-key stand-in");
#ifndef _WIN32
  // Protected by another key: what another user's file looks like here.
  class NoVault final : public platform::KeyVault {
    std::optional<std::string> load() override { throw platform::NoKeyVault("DPAPI falhou: no bus"); }
    void store(std::string_view) override { throw platform::NoKeyVault("DPAPI falhou: no bus"); }
  };
  const std::string foreign =
      platform::make_user_key_protector(std::make_shared<NoVault>(), root_ / "elsewhere" / "protector.key")
          ->protect("session", "{}");
  ASSERT_TRUE(current_protector());
  store_protected_session("{}");  // makes the key exist
  const std::pair<std::string, std::string> files[] = {
      {"empty file", ""},
      {"another user's file", foreign},
      {"plain JSON, never protected", "{\"accessToken\":\"a\",\"refreshToken\":\"r\",\"userJson\":null}"},
      {"random bytes", std::string("\x01\x02\x03\x04garbage", 11)},
  };
  for (const auto& [what, bytes] : files) {
    testing::write_bytes(session_file(), bytes);
    EXPECT_EQ(auth_secure_get_session(), std::nullopt) << what;
    EXPECT_FALSE(std::filesystem::exists(session_file())) << what;
  }
  const std::pair<std::string, std::string> plains[] = {
      {"userJson as an object", "{\"accessToken\":\"a\",\"refreshToken\":\"r\",\"userJson\":{\"n\":1}}"},
      {"blank token inside", "{\"accessToken\":\"  \",\"refreshToken\":\"r\",\"userJson\":null}"},
      {"missing token", "{\"refreshToken\":\"r\"}"},
      {"duplicate key", "{\"accessToken\":\"a\",\"accessToken\":\"b\",\"refreshToken\":\"r\"}"},
      {"not UTF-8", "{\"accessToken\":\"\xFF\",\"refreshToken\":\"r\"}"},
      {"empty plain text", ""},
  };
  for (const auto& [what, plain] : plains) {
    store_protected_session(plain);
    EXPECT_EQ(auth_secure_get_session(), std::nullopt) << what;
    EXPECT_FALSE(std::filesystem::exists(session_file())) << what;
  }
#endif
}

TEST_F(SecureStoreTest, ProtectionFailuresKeepTheFile) {
  VELKOR_SKIP_UNDER_WINE("the system's protector ends the test, and Wine's powershell.exe runs no script");
  EXPECT_TRUE(auth_secure_set_session({"a", "r", std::nullopt}));
  const std::string before = testing::read_bytes(session_file());

  set_protector(std::make_shared<ScriptedProtector>(ScriptedProtector::Mode::Unavailable));
  EXPECT_EQ(failure_text([] {
              auth_secure_set_session({"b", "s", std::nullopt});
            }),
            "Falha ao executar PowerShell DPAPI: gone");
  EXPECT_EQ(auth_secure_get_session(), std::nullopt);  // could not look: the file is kept
  EXPECT_EQ(testing::read_bytes(session_file()), before);

  set_protector(std::make_shared<ScriptedProtector>(ScriptedProtector::Mode::DataFailure));
  EXPECT_EQ(failure_text([] { auth_secure_set_session({"b", "s", std::nullopt}); }), "DPAPI falhou: refused");
  EXPECT_EQ(testing::read_bytes(session_file()), before);

  set_protector(nullptr);
  EXPECT_EQ(auth_secure_get_session(), (DesktopSecureSessionState{"a", "r", std::nullopt}));
}

// Something other than a regular file where the session file should be fails at once, naming the file, and stays.
TEST_F(SecureStoreTest, AnythingButARegularFileFailsNamingItAndStays) {
  const auto refusal = [&](const std::string& what) {
    return "O arquivo " + base::path_text(session_file()) + " não foi lido: " + what;
  };
  std::filesystem::create_directories(session_file());
  EXPECT_EQ(failure_text([] { auth_secure_get_session(); }), refusal("é uma pasta, e não um arquivo comum."));
  EXPECT_TRUE(std::filesystem::is_directory(session_file()));
  std::filesystem::remove(session_file());
#ifndef _WIN32
  ASSERT_EQ(::mkfifo(session_file().c_str(), 0600), 0);
  EXPECT_EQ(failure_text([] { auth_secure_get_session(); }), refusal("não é um arquivo comum."));
  EXPECT_TRUE(std::filesystem::is_fifo(session_file()));
  std::filesystem::remove(session_file());
  std::filesystem::create_symlink("/dev/zero", session_file());
  EXPECT_EQ(failure_text([] { auth_secure_get_session(); }), refusal("é um link, e não um arquivo comum."));
  EXPECT_TRUE(std::filesystem::is_symlink(session_file()));
  std::filesystem::remove(session_file());
  // The protection key's file likewise: a FIFO there is refused, never waited on.
  std::filesystem::create_directories(key_file().parent_path());
  ASSERT_EQ(::mkfifo(key_file().c_str(), 0600), 0);
  EXPECT_EQ(failure_text([] {
              auth_secure_set_session({"a", "r", std::nullopt});
            }),
            "DPAPI falhou: chave de proteção local inválida");
#endif
}

TEST_F(SecureStoreTest, FolderErrorsAreTheSystemText) {
  VELKOR_SKIP_ON_WINDOWS("the failure texts are the Linux C library's");
  std::filesystem::remove(data() / "auth");
  testing::write_bytes(data() / "auth", "file in the way");
  EXPECT_EQ(failure_text([] { auth_secure_set_session({"a", "r", std::nullopt}); }), "Not a directory");
  EXPECT_EQ(failure_text([] { auth_secure_set_github_token("ghp_x"); }), "Not a directory");
  EXPECT_TRUE(auth_secure_clear_session());
}

TEST_F(SecureStoreTest, ClearAlwaysAnswersTrue) {
  EXPECT_TRUE(auth_secure_clear_session());
  EXPECT_TRUE(auth_secure_set_session({"a", "r", std::nullopt}));
  EXPECT_TRUE(auth_secure_clear_session());
  EXPECT_FALSE(std::filesystem::exists(session_file()));
  EXPECT_TRUE(auth_secure_clear_session());
  EXPECT_EQ(auth_secure_get_session(), std::nullopt);
}

TEST_F(SecureStoreTest, GithubTokenEntry) {
  EXPECT_EQ(auth_secure_get_github_token(), std::nullopt);
  EXPECT_EQ(failure_text([] { auth_secure_set_github_token(" \t "); }),
            "Token GitHub inválido para persistência segura.");
  EXPECT_FALSE(std::filesystem::exists(token_file()));

  EXPECT_TRUE(auth_secure_set_github_token("  ghp_x  "));
  EXPECT_EQ(auth_secure_get_github_token(), "ghp_x");
  EXPECT_EQ(testing::read_bytes(token_file()).find("ghp_x"), std::string::npos);
  EXPECT_EQ(failure_text([] { auth_secure_set_github_token(""); }), "Token GitHub inválido para persistência segura.");
  EXPECT_EQ(auth_secure_get_github_token(), "ghp_x");

  EXPECT_TRUE(auth_secure_set_session({"a", "r", std::nullopt}));
#ifndef _WIN32
  // The two entries do not stand in for each other: the Linux stand-in binds the entry (the data-protection
  // API of the Windows route is called without entropy, so it does not).
  testing::write_bytes(token_file(), testing::read_bytes(session_file()));
  EXPECT_EQ(auth_secure_get_github_token(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(token_file()));
#endif

  testing::write_bytes(token_file(), "corrupt");
  EXPECT_EQ(auth_secure_get_github_token(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(token_file()));

  EXPECT_TRUE(auth_secure_set_github_token("ghp_y"));
  EXPECT_TRUE(auth_secure_clear_github_token());
  EXPECT_TRUE(auth_secure_clear_github_token());
  EXPECT_EQ(auth_secure_get_github_token(), std::nullopt);
  EXPECT_EQ(auth_secure_get_session(), (DesktopSecureSessionState{"a", "r", std::nullopt}));
}

/// A keyring that answers without the program's key (reset, or another provider) says nothing about the
/// token it sealed: the file stays, and opens again once the key is back.
TEST_F(SecureStoreTest, AKeyThatCannotBeFoundKeepsTheTokenFile) {
  VELKOR_SKIP_ON_WINDOWS("the keyring is the Linux protector's");
#ifndef _WIN32
  class MemoryVault final : public platform::KeyVault {
   public:
    std::optional<std::string> kept;
    std::optional<std::string> load() override { return kept; }
    void store(std::string_view key) override { kept = std::string(key); }
  };
  auto vault = std::make_shared<MemoryVault>();
  set_protector(platform::make_user_key_protector(vault, key_file()));
  EXPECT_TRUE(auth_secure_set_github_token("ghp_x"));
  const std::string sealed = testing::read_bytes(token_file());
  ASSERT_EQ(sealed.substr(0, 4), "VKS1");

  const auto key = vault->kept;
  vault->kept.reset();
  EXPECT_EQ(auth_secure_get_github_token(), std::nullopt);
  EXPECT_EQ(testing::read_bytes(token_file()), sealed);
  vault->kept = key;
  EXPECT_EQ(auth_secure_get_github_token(), "ghp_x");
#endif
}

/// The Windows route end to end, with a `powershell` on PATH that "protects" by passing the Base64 through.
TEST_F(SecureStoreTest, SessionThroughThePowerShellRoute) {
  VELKOR_SKIP_ON_WINDOWS("the route is played by a shell script on PATH; Windows starts the system's powershell.exe");
  testing::write_script(root_ / "bin" / "powershell",
                        "[ \"$1 $2 $3\" = '-NoProfile -NonInteractive -Command' ] || exit 9\n"
                        "[ \"$#\" = 4 ] || exit 9\n"
                        "cat\n");
  testing::ScopedEnv path("PATH", (root_ / "bin").string() + ":" + ::getenv("PATH"));
  set_protector(platform::make_powershell_protector());
  std::string user(48 * 1024, 'u');
  const DesktopSecureSessionState session{"access", "refresh", user};
  EXPECT_TRUE(auth_secure_set_session(session));
  EXPECT_EQ(testing::read_bytes(session_file()), records::to_compact_json(session));
  EXPECT_EQ(auth_secure_get_session(), session);

  testing::write_script(root_ / "bin" / "powershell", "echo 'Chave não encontrada.' >&2\nexit 1\n");
  EXPECT_EQ(auth_secure_get_session(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(session_file()));
}

}  // namespace
}  // namespace velkor::core
