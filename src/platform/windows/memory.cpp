#include "platform/memory.h"

#include <malloc.h>

namespace velkor::platform {

// The CRT heap gives its free blocks back to the process heap, which decommits whole free pages itself.
void release_free_memory() noexcept { ::_heapmin(); }

}  // namespace velkor::platform
