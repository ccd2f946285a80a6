#include "platform/current_process.h"

#include <unistd.h>

namespace velkor::platform {

std::uint32_t current_process_id() noexcept { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace velkor::platform
