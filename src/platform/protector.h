#pragma once
// Data protection for the secrets kept on disk (the sign-in session, the GitHub token).
//
// On Windows the data-protection API of the current user is reached through PowerShell. On Linux the
// stand-in seals the bytes with AES-256-GCM under a random per-user key kept in a file that only the user
// can read; its protection rests on that file's permissions (the Windows route also binds the data to the
// user's logon secret).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/failure.h"

namespace velkor::platform {

/// The protection could not be carried out at all (the protection program could not be started, the key
/// could not be reached): nothing is known about the data, so stored data must be kept.
class ProtectorUnavailable : public base::Failure {
 public:
  using base::Failure::Failure;
};

class Protector {
 public:
  virtual ~Protector() = default;
  /// `entry` names what the bytes are ("session", "github-token"); a protector may bind the result to it,
  /// so that bytes protected for one entry do not unprotect as another.
  /// Both throw ProtectorUnavailable (see above) or Failure (the data cannot be protected or unprotected).
  virtual std::string protect(std::string_view entry, std::string_view plain) = 0;
  virtual std::string unprotect(std::string_view entry, std::string_view protected_bytes) = 0;
};

/// This system's protection: the Windows data-protection API on Windows; elsewhere the local-key stand-in
/// with its key file `protector.key` in `key_folder` (which Windows does not use).
std::unique_ptr<Protector> make_system_protector(const std::filesystem::path& key_folder);

/// The Windows data-protection API (scope current user, no additional entropy) through `powershell`.
std::unique_ptr<Protector> make_powershell_protector();

/// AES-256-GCM under the key in `key_file`, created on first protection (folder 0700, file 0600).
std::unique_ptr<Protector> make_local_key_protector(std::filesystem::path key_file);

}  // namespace velkor::platform
