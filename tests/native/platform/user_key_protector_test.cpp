#include "platform/linux/user_key_protector.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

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

/// A key vault in memory that answers, is absent, is locked, or fails, as the test sets it.
class FakeVault final : public KeyVault {
 public:
  enum class Mode { Answers, Absent, Locked, Fails };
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
    if (mode == Mode::Locked) throw KeyVaultLocked("DPAPI falhou: chaveiro do sistema bloqueado");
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
  std::unique_ptr<Protector> protector() { return make_user_key_protector(vault_, key_file()); }
};

TEST_F(UserKeyProtectorTest, TheKeyIsKeptByTheVaultAndNoFileIsWritten) {
  auto protector = this->protector();
  const std::string sealed = protector->protect("session", "{\"accessToken\":\"a\"}");
  EXPECT_EQ(sealed.substr(0, 4), "VKS1");
  EXPECT_EQ(sealed.find("accessToken"), std::string::npos);
  ASSERT_TRUE(vault_->kept);
  EXPECT_EQ(vault_->kept->size(), 64u);
  EXPECT_FALSE(std::filesystem::exists(key_file()));

  // The kept key serves every later protector; sealing for one entry does not open as another.
  EXPECT_EQ(outcome(*this->protector(), "session", sealed, "{\"accessToken\":\"a\"}"), "");
  EXPECT_EQ(outcome(*protector, "github-token", sealed), "data");
  const std::string first_key = *vault_->kept;
  (void)protector->protect("github-token", "ghp_x");
  EXPECT_EQ(*vault_->kept, first_key);

  // Another user's vault (another key): the data cannot be opened. A vault without the key (reset, another
  // provider) or with a broken one says nothing about the data: it is kept.
  auto other = std::make_shared<FakeVault>();
  other->kept = std::string(64, 'a');
  EXPECT_EQ(outcome(*make_user_key_protector(other, key_file()), "session", sealed), "data");
  for (const std::optional<std::string>& kept : {std::optional<std::string>(), std::optional<std::string>("x")}) {
    other->kept = kept;
    EXPECT_EQ(outcome(*make_user_key_protector(other, key_file()), "session", sealed), "unavailable");
  }

  // A vault that cannot be asked now says nothing about the data.
  for (const auto mode : {FakeVault::Mode::Absent, FakeVault::Mode::Locked, FakeVault::Mode::Fails}) {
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
  EXPECT_EQ(outcome(*protector, "session", sealed, "secret"), "");

  // Another machine (another configuration folder, another vault) has another key.
  auto other = std::make_shared<FakeVault>();
  other->kept = std::string(64, 'a');
  const auto elsewhere = make_user_key_protector(other, dir_ / "other-config" / "protector.key");
  EXPECT_EQ(outcome(*elsewhere, "session", sealed), "data");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "other-config"));

  // A vault that answers later: the file's key moves into it, new data goes to the vault, and what the key
  // file sealed still opens.
  vault_->mode = FakeVault::Mode::Answers;
  EXPECT_EQ(outcome(*protector, "session", sealed, "secret"), "");
  EXPECT_EQ(protector->protect("session", "secret").substr(0, 4), "VKS1");
  EXPECT_FALSE(std::filesystem::exists(key_file()));
  EXPECT_EQ(outcome(*this->protector(), "session", sealed, "secret"), "");
}

TEST_F(UserKeyProtectorTest, ALockedVaultGivesWayToTheKeyFileAndItsDataIsKept) {
  const std::string in_vault = protector()->protect("session", "first");
  const std::string vault_key = *vault_->kept;
  vault_->mode = FakeVault::Mode::Locked;
  const std::string in_file = protector()->protect("github-token", "ghp_x");
  EXPECT_EQ(in_file.substr(0, 4), "VKF1");
  EXPECT_EQ(outcome(*protector(), "github-token", in_file, "ghp_x"), "");
  EXPECT_EQ(outcome(*protector(), "session", in_vault), "unavailable");

  // Opened again: the vault keeps its own key, so the key file stays for what it sealed.
  vault_->mode = FakeVault::Mode::Answers;
  EXPECT_EQ(protector()->protect("session", "second").substr(0, 4), "VKS1");
  EXPECT_EQ(*vault_->kept, vault_key);
  EXPECT_EQ(outcome(*protector(), "github-token", in_file, "ghp_x"), "");
  EXPECT_EQ(outcome(*protector(), "session", in_vault, "first"), "");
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

TEST_F(UserKeyProtectorTest, TheKeyFileServesLargeDataAndEverySealingIsFresh) {
  vault_->mode = FakeVault::Mode::Absent;
  auto protector = this->protector();
  const std::string plain = std::string("{\"accessToken\":\"a\"}") + std::string(50000, 'u');
  const std::string sealed = protector->protect("session", plain);
  EXPECT_EQ(sealed.substr(0, 4), "VKF1");
  EXPECT_EQ(sealed.find("accessToken"), std::string::npos);
  EXPECT_EQ(outcome(*protector, "session", sealed, plain), "");
  // A second protector over the same key file reads what the first wrote; each sealing is fresh.
  EXPECT_EQ(outcome(*this->protector(), "session", sealed, plain), "");
  EXPECT_NE(protector->protect("session", plain), sealed);
}

TEST_F(UserKeyProtectorTest, DataThatIsNotItsOwnIsRefusedAsData) {
  vault_->mode = FakeVault::Mode::Absent;
  auto protector = this->protector();
  const std::string sealed = protector->protect("session", "secret");
  std::string tampered = sealed;
  tampered[tampered.size() / 2] ^= 1;
  const std::string other_key =
      make_user_key_protector(vault_, dir_ / "other" / "protector.key")->protect("session", "secret");
  // Bytes of a form this protector does not write: an unknown magic, the data folder key file's form
  // ("VKP1"), which it does not read either, bytes never protected, nothing.
  const std::string unknown_forms[] = {std::string("VKX1") + std::string(40, 'x'), "VKP1" + sealed.substr(4),
                                       "{\"accessToken\":\"a\"}", std::string("{}"), std::string()};
  std::vector<std::string> refused = {tampered, other_key, sealed.substr(0, 20)};
  refused.insert(refused.end(), std::begin(unknown_forms), std::end(unknown_forms));
  for (const std::string& bad : refused) {
    EXPECT_EQ(outcome(*protector, "session", bad), "data") << bad;
    EXPECT_EQ(failure_text<base::Failure>([&] { protector->unprotect("session", bad); }).rfind("DPAPI falhou: ", 0), 0u)
        << bad;
  }
  // Bytes sealed for one entry do not open as another.
  EXPECT_EQ(outcome(*protector, "github-token", sealed), "data");
}

TEST_F(UserKeyProtectorTest, AMissingOrBrokenKeyFileKeepsTheData) {
  vault_->mode = FakeVault::Mode::Absent;
  auto protector = this->protector();
  const std::string sealed = protector->protect("session", "secret");
  std::filesystem::remove(key_file());
  EXPECT_EQ(outcome(*protector, "session", sealed), "unavailable");
  testing::write_bytes(key_file(), "short");
  EXPECT_EQ(outcome(*protector, "session", sealed), "unavailable");
  EXPECT_THROW(protector->protect("session", "x"), ProtectorUnavailable);
}

/// The real Secret Service vault where the session bus does not exist: nobody answers, so the system
/// protector keeps its key in the configuration folder, and nothing in the data folder.
TEST(SystemProtector, WithoutASessionBusTheKeyIsInTheConfigurationFolder) {
  testing::TempFolder dir;
  testing::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir / "no-bus").string());
  testing::ScopedEnv display("DISPLAY", std::nullopt);  // no bus to start on demand either
  testing::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());

  EXPECT_THROW(make_secret_service_vault()->load(), NoKeyVault);
  auto protector = make_system_protector();
  const std::string sealed = protector->protect("session", "secret");
  EXPECT_EQ(sealed.substr(0, 4), "VKF1");
  EXPECT_EQ(mode_of(dir / "config" / "VelkorAI" / "protector.key"), 0600u);
  // The key file is all that the protector wrote.
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    written.push_back(entry.path().lexically_relative(dir.path()).generic_string());
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"config", "config/VelkorAI", "config/VelkorAI/protector.key"}));
  EXPECT_EQ(make_system_protector()->unprotect("session", sealed), "secret");

  {
    testing::ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
    testing::ScopedEnv home("HOME", (dir / "home").string());
    EXPECT_EQ(user_key_file(), dir / "home" / ".config" / "VelkorAI" / "protector.key");
  }
}

}  // namespace
}  // namespace velkor::platform
