#pragma once
// Opening an address with the system's default handler, for the page.

#include <string>

namespace velkor::core {

/// Opens the trimmed address with the opener of core/services.h; false when it is blank. Throws Failure
/// when the address is not one that may be opened, or when the opener fails.
bool auth_open_external(const std::string& url);

}  // namespace velkor::core
