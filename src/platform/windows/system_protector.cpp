#include "platform/protector.h"

namespace velkor::platform {

// The data-protection API keeps the key with the user's logon secret, so no key folder is needed.
std::unique_ptr<Protector> make_system_protector() { return make_powershell_protector(); }

}  // namespace velkor::platform
