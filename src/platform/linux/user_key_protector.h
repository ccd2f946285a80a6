#pragma once
// The Linux protector: AES-256-GCM (sealing.h) under a random per-user key kept outside the data folder.
//
// The key is kept by the desktop's Secret Service (the key vault). Where no Secret Service answers, it is
// kept in a key file of the user's configuration folder (folder 0700, file 0600). The sealed bytes say
// which key sealed them:
//   "VKS1"  the Secret Service's key
//   "VKF1"  the configuration folder's key file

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

/// Where the key is kept. Both calls throw NoKeyVault when no vault answers, and ProtectorUnavailable when
/// one answers with a failure (locked, refused, broken answer).
class KeyVault {
 public:
  virtual ~KeyVault() = default;
  /// The kept key (its text form); nullopt when the vault keeps none.
  virtual std::optional<std::string> load() = 0;
  /// Keeps `key`, replacing a kept one.
  virtual void store(std::string_view key) = 0;
};

/// The Secret Service of the session bus, through libsecret, in its default collection.
std::unique_ptr<KeyVault> make_secret_service_vault();

/// `key_file`: the key file used where the vault does not answer.
std::unique_ptr<Protector> make_user_key_protector(std::shared_ptr<KeyVault> vault, std::filesystem::path key_file);

/// The key file of the user's configuration folder: `$XDG_CONFIG_HOME` when absolute, else `~/.config`,
/// then `VelkorAI/protector.key`. nullopt when no home folder can be found.
std::optional<std::filesystem::path> user_key_file();

}  // namespace velkor::platform
