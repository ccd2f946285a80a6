#include "platform/system_error.h"

#include <system_error>

namespace velkor::platform {

// The generic category is the one that speaks of errno values on every platform (on Windows the system
// category speaks of Win32 error codes instead); on Linux both give the C library's text.
std::string system_error_text(int code) { return std::generic_category().message(code); }

}  // namespace velkor::platform
