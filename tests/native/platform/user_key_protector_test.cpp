#include "platform/linux/user_key_protector.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/failure_text.h"
#include "support/temp_folder.h"

namespace velkor::platform {
namespace {

using testing::failure_text;

unsigned mode_of(const std::filesystem::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

/// A key vault in memory that answers, is absent, or fails, as the test sets it.
class FakeVault final : public KeyVault {
 public:
  enum class Mode { Answers, Absent, Fails };
  Mode mode = Mode::Answers;
  std::optional<std::string> kept;

  std::optional<std::string> load() override {
    check();
    return kept;
  }
  void store(std::string_view key) override {
    check();
    kept = std::string(key);
  }

 private:
  void check() const {
    if (mode == Mode::Absent) throw NoKeyVault("DPAPI falhou: chaveiro do sistema: no bus");
    if (mode == Mode::Fails) throw ProtectorUnavailable("DPAPI falhou: chaveiro do sistema: locked");
  }
};

/// What unprotecting throws: "unavailable" (nothing known, keep the data), "data" (refused), or "" when
/// it succeeds with `expected`.
std::string outcome(Protector& protector, std::string_view entry, std::string_view sealed,
                    std::string_view expected = {}) {
  try {
    const std::string plain = protector.unprotect(entry, sealed);
    return plain == expected ? "" : "wrong plain bytes";
  } catch (const ProtectorUnavailable&) {
    return "unavailable";
  } catch (const base::Failure&) {
    return "data";
  }
}

class UserKeyProtectorTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeVault> vault_ = std::make_shared<FakeVault>();
  testing::TempFolder dir_;
  std::filesystem::path key_file() const { return dir_ / "config" / "VelkorAI" / "protector.key"; }
  std::filesystem::path older_key_file() const { return dir_ / "data" / "auth" / "protector.key"; }
  std::unique_ptr<Protector> protector() { return make_user_key_protector(vault_, key_file(), older_key_file()); }
};

TEST_F(UserKeyProtectorTest, TheKeyIsKeptByTheVaultAndNoFileIsWritten) {
  auto protector = this->protector();
  const std::string sealed = protector->protect("session", "{\"accessToken\":\"a\"}");
  EXPECT_EQ(sealed.substr(0, 4), "VKS1");
  EXPECT_EQ(sealed.find("accessToken"), std::string::npos);
  ASSERT_TRUE(vault_->kept);
  EXPECT_EQ(vault_->kept->size(), 64u);
  EXPECT_FALSE(std::filesystem::exists(key_file()));
  EXPECT_FALSE(std::filesystem::exists(older_key_file()));
  EXPECT_TRUE(protector->is_current(sealed));

  // The kept key serves every later protector; sealing for one entry does not open as another.
  EXPECT_EQ(outcome(*this->protector(), "session", sealed, "{\"accessToken\":\"a\"}"), "");
  EXPECT_EQ(outcome(*protector, "github-token", sealed), "data");
  const std::string first_key = *vault_->kept;
  (void)protector->protect("github-token", "ghp_x");
  EXPECT_EQ(*vault_->kept, first_key);

  // Another user's vault (another key), or a vault that lost the key: the data cannot be opened.
  auto other = std::make_shared<FakeVault>();
  EXPECT_EQ(outcome(*make_user_key_protector(other, key_file(), older_key_file()), "session", sealed), "data");
  other->kept = std::string(64, 'x');
  EXPECT_EQ(outcome(*make_user_key_protector(other, key_file(), older_key_file()), "session", sealed), "unavailable");

  // A vault that cannot be asked now says nothing about the data.
  for (const auto mode : {FakeVault::Mode::Absent, FakeVault::Mode::Fails}) {
    vault_->mode = mode;
    EXPECT_EQ(outcome(*protector, "session", sealed), "unavailable");
  }
}

TEST_F(UserKeyProtectorTest, WithoutAVaultTheKeyLivesInTheConfigurationFolder) {
  vault_->mode = FakeVault::Mode::Absent;
  auto protector = this->protector();
  const std::string sealed = protector->protect("session", "secret");
  EXPECT_EQ(sealed.substr(0, 4), "VKF1");
  EXPECT_EQ(mode_of(key_file()), 0600u);
  EXPECT_EQ(mode_of(key_file().parent_path()), 0700u);
  EXPECT_EQ(std::filesystem::file_size(key_file()), 32u);
  EXPECT_FALSE(std::filesystem::exists(older_key_file()));
  EXPECT_TRUE(protector->is_current(sealed));
  EXPECT_EQ(outcome(*protector, "session", sealed, "secret"), "");

  // A vault that answers later: what the key file sealed still opens, new data goes to the vault.
  vault_->mode = FakeVault::Mode::Answers;
  EXPECT_EQ(outcome(*protector, "session", sealed, "secret"), "");
  EXPECT_EQ(protector->protect("session", "secret").substr(0, 4), "VKS1");

  // Another machine's configuration folder has another key (or none).
  const auto elsewhere = make_user_key_protector(vault_, dir_ / "other-config" / "protector.key", older_key_file());
  EXPECT_EQ(outcome(*elsewhere, "session", sealed), "data");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "other-config"));
}

TEST_F(UserKeyProtectorTest, AVaultThatAnswersWithAFailureIsNotReplacedByTheFile) {
  vault_->mode = FakeVault::Mode::Fails;
  EXPECT_EQ(failure_text<ProtectorUnavailable>([&] { protector()->protect("session", "secret"); }),
            "DPAPI falhou: chaveiro do sistema: locked");
  EXPECT_FALSE(std::filesystem::exists(key_file()));

  vault_->mode = FakeVault::Mode::Answers;
  vault_->kept = "not a key";
  EXPECT_THROW(protector()->protect("session", "secret"), ProtectorUnavailable);
}

TEST_F(UserKeyProtectorTest, TheOlderFormIsReadButNotCurrentAndItsKeyIsRetired) {
  const std::string older = make_local_key_protector(older_key_file())->protect("session", "old secret");
  ASSERT_EQ(older.substr(0, 4), "VKP1");
  auto protector = this->protector();
  EXPECT_EQ(outcome(*protector, "session", older, "old secret"), "");
  EXPECT_FALSE(protector->is_current(older));
  EXPECT_TRUE(protector->is_current(protector->protect("session", "old secret")));

  protector->retire_older_forms();
  EXPECT_FALSE(std::filesystem::exists(older_key_file()));
  EXPECT_EQ(outcome(*protector, "session", older), "data");
  protector->retire_older_forms();  // nothing left to retire

  for (const std::string& unknown : {std::string("VKX1") + std::string(40, 'x'), std::string("{}"), std::string()}) {
    EXPECT_EQ(outcome(*protector, "session", unknown), "data") << unknown;
  }
}

/// The real Secret Service vault where the session bus does not exist: nobody answers, so the system
/// protector keeps its key in the configuration folder, and nothing in the data folder.
TEST(SystemProtector, WithoutASessionBusTheKeyIsInTheConfigurationFolder) {
  testing::TempFolder dir;
  testing::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir / "no-bus").string());
  testing::ScopedEnv display("DISPLAY", std::nullopt);  // no bus to start on demand either
  testing::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());

  EXPECT_THROW(make_secret_service_vault()->load(), NoKeyVault);
  const auto auth = dir / "data" / "auth";
  auto protector = make_system_protector(auth);
  const std::string sealed = protector->protect("session", "secret");
  EXPECT_EQ(sealed.substr(0, 4), "VKF1");
  EXPECT_EQ(mode_of(dir / "config" / "VelkorAI" / "protector.key"), 0600u);
  EXPECT_FALSE(std::filesystem::exists(auth));
  EXPECT_EQ(make_system_protector(auth)->unprotect("session", sealed), "secret");

  {
    testing::ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
    testing::ScopedEnv home("HOME", (dir / "home").string());
    EXPECT_EQ(user_key_file(), dir / "home" / ".config" / "VelkorAI" / "protector.key");
  }
}

}  // namespace
}  // namespace velkor::platform
