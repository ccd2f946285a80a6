#pragma once
// The system services that the core's commands use, replaceable as a whole (tests put recording or
// scripted doubles here). Setting nullptr restores the default.

#include <memory>

#include "platform/opener.h"
#include "platform/protector.h"

namespace velkor::core {

/// The data protection used for the session and the GitHub token. Default: the Windows data-protection
/// API on Windows; on Linux the user key protector (key in the Secret Service, else in the user's
/// configuration folder).
void set_protector(std::shared_ptr<platform::Protector> protector);
std::shared_ptr<platform::Protector> current_protector();

/// The opener used by auth_open_external. Default: the system's opener.
void set_opener(std::shared_ptr<platform::Opener> opener);
std::shared_ptr<platform::Opener> current_opener();

}  // namespace velkor::core
