#pragma once
// Handing freed memory back to the system. The allocator keeps freed pages of many small blocks for reuse,
// so after an operation that held hundreds of megabytes the process would keep that footprint for good.

namespace velkor::platform {

/// Returns the allocator's free pages to the system (malloc_trim on Linux). Cheap enough to call after every
/// large operation; never fails.
void release_free_memory() noexcept;

}  // namespace velkor::platform
