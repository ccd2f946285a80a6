#pragma once
// The build's slice of the application state: the one local build slot and the count of runs waiting for it.

#include <atomic>
#include <cstdint>

#include "base/sync.h"

namespace velkor::build {

struct BuildState {
  base::FifoMutex build_slot;  // first come, first served
  std::atomic<std::uint64_t> build_queue_waiting{0};
};

}  // namespace velkor::build
