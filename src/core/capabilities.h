#pragma once

#include <string_view>

#include "base/build_info.h"

namespace velkor::core {

/// The platform that get_capabilities reports.
inline constexpr std::string_view kPlatformName = base::kPlatformName;

}  // namespace velkor::core
