#pragma once
// Data protection for the secrets kept on disk (the sign-in session, the GitHub token).
//
// On Windows the data-protection API of the current user is reached through PowerShell. On Linux the bytes
// are sealed with AES-256-GCM under a random per-user key that the desktop's Secret Service keeps; where no
// Secret Service answers, the key is kept in a file of the user's configuration folder that only the user
// can read. Either way the key is never in the data folder, so a copy of the data folder reveals nothing.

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

  /// False for bytes of an older form that this protector still unprotects but no longer writes: the caller
  /// protects their plain bytes anew and replaces what it stored.
  virtual bool is_current(std::string_view /*protected_bytes*/) { return true; }
  /// Called once nothing stored is of an older form: removes what only the older forms needed. Never fails.
  virtual void retire_older_forms() noexcept {}
};

/// This system's protection: the Windows data-protection API on Windows; on Linux the user key protector
/// (linux/user_key_protector.h) with the key in the Secret Service or else in the user's configuration
/// folder, still reading what older releases protected under `protector.key` in `older_key_folder` (the
/// data folder's auth folder; Windows does not use it).
std::unique_ptr<Protector> make_system_protector(const std::filesystem::path& older_key_folder);

/// The Windows data-protection API (scope current user, no additional entropy) through `powershell`.
std::unique_ptr<Protector> make_powershell_protector();

/// AES-256-GCM under the key in `key_file`, created on first protection (folder 0700, file 0600). The form
/// that older releases wrote with the key in the data folder.
std::unique_ptr<Protector> make_local_key_protector(std::filesystem::path key_file);

}  // namespace velkor::platform
