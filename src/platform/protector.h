#pragma once
// Data protection for the secrets kept on disk (the sign-in session, the GitHub token).
//
// On Windows the data-protection API of the current user is reached through PowerShell. On Linux the bytes
// are sealed with AES-256-GCM under a random per-user key that the desktop's Secret Service keeps; where no
// Secret Service answers, the key is kept in a file of the user's configuration folder that only the user
// can read. Either way the key is never in the data folder, so a copy of the data folder reveals nothing.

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

/// This system's protection: the Windows data-protection API on Windows; on Linux the user key protector
/// (linux/user_key_protector.h) with the key in the Secret Service or else in the user's configuration
/// folder.
std::unique_ptr<Protector> make_system_protector();

/// The Windows data-protection API (scope current user, no additional entropy) through `powershell`.
std::unique_ptr<Protector> make_powershell_protector();

}  // namespace velkor::platform
