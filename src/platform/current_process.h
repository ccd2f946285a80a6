#pragma once
// The running program's own process id, as the system's process list shows it.

#include <cstdint>

namespace velkor::platform {

std::uint32_t current_process_id() noexcept;

}  // namespace velkor::platform
