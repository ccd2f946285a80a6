#pragma once
// The Linux protector: AES-256-GCM (sealing.h) under a random per-user key kept outside the data folder.
//
// The key is kept by the desktop's Secret Service (the key vault). Where no Secret Service answers, or its
// keyring stays locked (nobody unlocks it in time), it is kept in a key file of the user's configuration
// folder (folder 0700, file 0600); once the vault opens and keeps no key yet, the file's key moves into it.
// A key that cannot be found now says nothing about the data it sealed: that data is kept. The sealed bytes
// say which key sealed them:
//   "VKS1"  the Secret Service's key
//   "VKF1"  the configuration folder's key file

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/protector.h"

namespace velkor::platform {

/// No key vault answers at all (no session bus, or no Secret Service on it): the key file is used instead.
class NoKeyVault : public ProtectorUnavailable {
 public:
  using ProtectorUnavailable::ProtectorUnavailable;
};

/// A vault answers but keeps its key out of reach for now: locked, and not unlocked (nobody to ask, the
/// unlock refused, or no answer in time). Sealing then uses the key file; what the vault sealed is kept.
class KeyVaultLocked : public ProtectorUnavailable {
 public:
  using ProtectorUnavailable::ProtectorUnavailable;
};

/// Where the key is kept. Both calls throw NoKeyVault when no vault answers, KeyVaultLocked when it is
/// locked, and ProtectorUnavailable when it answers with another failure (refused, broken answer).
class KeyVault {
 public:
  virtual ~KeyVault() = default;
  /// The kept key (its text form); nullopt when the vault keeps none.
  virtual std::optional<std::string> load() = 0;
  /// Keeps `key`, replacing a kept one.
  virtual void store(std::string_view key) = 0;
};

/// How long one call of the Secret Service vault may take, an unlock prompt included.
inline constexpr std::chrono::milliseconds kKeyVaultTimeout{30'000};

/// The Secret Service of the session bus, through libsecret, in its default collection. A call that takes
/// longer than `timeout` (a prompt nobody answers) is given up as KeyVaultLocked.
std::unique_ptr<KeyVault> make_secret_service_vault(std::chrono::milliseconds timeout = kKeyVaultTimeout);

/// `key_file`: the key file used where the vault does not answer.
std::unique_ptr<Protector> make_user_key_protector(std::shared_ptr<KeyVault> vault, std::filesystem::path key_file);

/// The key file of the user's configuration folder: `$XDG_CONFIG_HOME` when absolute, else `~/.config`,
/// then `VelkorAI/protector.key`. nullopt when no home folder can be found.
std::optional<std::filesystem::path> user_key_file();

}  // namespace velkor::platform
