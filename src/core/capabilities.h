#pragma once

#include <string_view>

namespace velkor::core {

/// The platform that get_capabilities reports.
#ifdef _WIN32
inline constexpr std::string_view kPlatformName = "windows";
#else
inline constexpr std::string_view kPlatformName = "linux";
#endif

}  // namespace velkor::core
