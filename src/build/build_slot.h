#pragma once
// The single local build slot and its queue: a run counts itself as waiting, tells the page its place, then
// takes the slot in order of arrival.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "build/build_state.h"
#include "records/build_records.h"

namespace velkor::build {

/// Counts a run as waiting for the slot; answers its 1-based place in the queue.
std::uint64_t join_build_queue(BuildState& state) noexcept;

/// Holds the build slot for one run. Taking it blocks until the runs that arrived earlier are done, then the
/// run no longer counts as waiting.
class BuildSlotHold {
 public:
  explicit BuildSlotHold(BuildState& state);
  /// Holds a slot that a parked wait (park_for_build_slot) was handed; the run no longer counts as waiting.
  BuildSlotHold(BuildState& state, std::adopt_lock_t);
  ~BuildSlotHold();
  BuildSlotHold(const BuildSlotHold&) = delete;
  BuildSlotHold& operator=(const BuildSlotHold&) = delete;

 private:
  BuildState& state_;
};

/// Waits for the slot without holding a thread: true when the slot was free and the caller now holds it
/// (adopt it with BuildSlotHold); otherwise `resume` is called, by the run that frees the slot, once the slot
/// has been handed to this one (`resume` adopts it, and should only hand the run on to a thread).
bool park_for_build_slot(BuildState& state, std::function<void()> resume);

/// The "queue" progress event of a run that is about to wait for the build slot.
records::DesktopBuildProgressEvent queue_event(const char* message, std::int32_t eta_seconds, const std::string& job_id,
                                               std::uint64_t position);

}  // namespace velkor::build
