#pragma once
// The system's text for an error number of the C library (errno), e.g. "No such file or directory". One
// function, so that every failure that reports such an error words it the same way.

#include <string>

namespace velkor::platform {

std::string system_error_text(int code);

}  // namespace velkor::platform
