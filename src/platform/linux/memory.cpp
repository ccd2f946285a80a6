#include "platform/memory.h"

#include <malloc.h>

namespace velkor::platform {

void release_free_memory() noexcept { ::malloc_trim(0); }

}  // namespace velkor::platform
