#include "platform/linux/user_key_protector.h"

#include <span>
#include <system_error>

#include "base/hex.h"
#include "platform/environment.h"
#include "platform/known_folders.h"
#include "platform/linux/sealing.h"

namespace velkor::platform {

namespace {

constexpr std::string_view kVaultMagic = "VKS1";
constexpr std::string_view kFileMagic = "VKF1";

/// The key that sealed the data is not where it was kept (a reset keyring, another provider, a removed key
/// file): nothing is known to be wrong with the data, so it is kept.
[[noreturn]] void key_missing() { sealing::unavailable("chave de proteção ausente"); }

/// The vault keeps text: the key's 64 lower-case hexadecimal digits.
std::string key_text(const sealing::Key& key) { return base::hex_encode(std::span<const unsigned char>(key.bytes)); }

/// Reads the vault's text form of a key; a text of another form is a broken vault entry.
void key_from_text(std::string text, sealing::Key& key) {
  bool ok = text.size() == 2 * sealing::kKeySize;
  for (std::size_t i = 0; ok && i < sealing::kKeySize; ++i) {
    const int high = base::hex_digit_value(text[2 * i]);
    const int low = base::hex_digit_value(text[2 * i + 1]);
    ok = high >= 0 && low >= 0;
    if (ok) key.bytes[i] = static_cast<unsigned char>(high << 4 | low);
  }
  OPENSSL_cleanse(text.data(), text.size());
  if (!ok) sealing::unavailable("chave de proteção do chaveiro inválida");
}

class UserKeyProtector final : public Protector {
 public:
  UserKeyProtector(std::shared_ptr<KeyVault> vault, std::filesystem::path key_file)
      : vault_(std::move(vault)), key_file_(std::move(key_file)) {}

  std::string protect(std::string_view entry, std::string_view plain) override {
    sealing::Key key;
    try {
      vault_key_for_protection(key);
    } catch (const NoKeyVault&) {
      return seal_with_key_file(entry, plain);
    } catch (const KeyVaultLocked&) {
      return seal_with_key_file(entry, plain);
    }
    return sealing::seal(kVaultMagic, key, entry, plain);
  }

  std::string unprotect(std::string_view entry, std::string_view sealed) override {
    sealing::Key key;
    const std::string_view magic = sealed.substr(0, sealing::kMagicSize);
    if (magic == kVaultMagic) {
      // A vault that does not answer now says nothing about the data: NoKeyVault goes on as unavailable.
      auto text = vault_->load();
      if (!text) key_missing();
      key_from_text(std::move(*text), key);
    } else if (magic == kFileMagic) {
      if (key_file_.empty()) sealing::unavailable("pasta de configuração do usuário não encontrada");
      if (!sealing::read_key_file(key_file_, key)) {
        // The file's key may have moved into the vault.
        auto text = vault_->load();
        if (!text) key_missing();
        key_from_text(std::move(*text), key);
      }
    } else {
      throw base::Failure("DPAPI falhou: formato de dados protegidos desconhecido");
    }
    return sealing::open(magic, key, entry, sealed);
  }

 private:
  std::string seal_with_key_file(std::string_view entry, std::string_view plain) {
    sealing::Key key;
    if (key_file_.empty()) sealing::unavailable("pasta de configuração do usuário não encontrada");
    if (!sealing::read_key_file(key_file_, key)) sealing::create_key_file(key_file_, key);
    return sealing::seal(kFileMagic, key, entry, plain);
  }

  /// The vault's key, kept there first when it has none: the key file's key when there is one (it moves
  /// into the vault, so that what it sealed still opens), else a fresh one. What the vault holds after
  /// keeping is read back, so that two programs keeping a key at once end with the same one; the key file
  /// is removed only once the vault is seen to hold its key.
  void vault_key_for_protection(sealing::Key& key) {
    auto text = vault_->load();
    if (!text) {
      sealing::Key kept;
      bool from_file = false;
      try {
        from_file = !key_file_.empty() && sealing::read_key_file(key_file_, kept);
      } catch (const ProtectorUnavailable&) {
        // A broken key file seals nothing that could open: the vault gets a fresh key, the file stays.
      }
      if (!from_file) sealing::random_key(kept);
      std::string kept_text = key_text(kept);
      vault_->store(kept_text);
      text = vault_->load();
      if (!text) {
        OPENSSL_cleanse(kept_text.data(), kept_text.size());
        sealing::unavailable("o chaveiro não guardou a chave de proteção");
      }
      if (from_file && *text == kept_text) {
        std::error_code ignored;
        std::filesystem::remove(key_file_, ignored);
      }
      OPENSSL_cleanse(kept_text.data(), kept_text.size());
    }
    key_from_text(std::move(*text), key);
  }

  std::shared_ptr<KeyVault> vault_;
  std::filesystem::path key_file_;
};

}  // namespace

std::unique_ptr<Protector> make_user_key_protector(std::shared_ptr<KeyVault> vault, std::filesystem::path key_file) {
  return std::make_unique<UserKeyProtector>(std::move(vault), std::move(key_file));
}

std::optional<std::filesystem::path> user_key_file() {
  if (auto xdg = env_path("XDG_CONFIG_HOME"); xdg && xdg->is_absolute()) return *xdg / "VelkorAI" / "protector.key";
  if (auto home = home_folder()) return *home / ".config" / "VelkorAI" / "protector.key";
  return std::nullopt;
}

}  // namespace velkor::platform
