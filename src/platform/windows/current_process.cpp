#include "platform/current_process.h"

#include <windows.h>

namespace velkor::platform {

std::uint32_t current_process_id() noexcept { return static_cast<std::uint32_t>(::GetCurrentProcessId()); }

}  // namespace velkor::platform
