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

/// The build slot, held by one run; freed when the hold goes. The run no longer counts as waiting once it
/// holds the slot. A hold moves with its run (to the thread that goes on with it), never copies.
class BuildSlotHold {
 public:
  /// Takes the slot, blocking until the runs that arrived earlier are done.
  explicit BuildSlotHold(BuildState& state);
  BuildSlotHold(BuildSlotHold&& other) noexcept;
  BuildSlotHold& operator=(BuildSlotHold&&) = delete;
  ~BuildSlotHold();

 private:
  friend void wait_for_build_slot(BuildState& state, std::function<void(std::function<void()>)> hand_on,
                                  std::function<void(BuildSlotHold)> granted);
  /// The hold of a slot that was handed to a waiting run.
  BuildSlotHold(BuildState& state, std::adopt_lock_t) noexcept;

  BuildState* state_;  // null once moved from
};

/// Waits for the slot without holding a thread, and gives the run the held slot: `granted` is called with
/// it at once, on this thread, when the slot is free. Otherwise the run waits in order of arrival; the run
/// that frees the slot hands it to this one and passes the call of `granted` to `hand_on`, which queues it
/// for another thread (the freeing run's thread must not run it).
void wait_for_build_slot(BuildState& state, std::function<void(std::function<void()>)> hand_on,
                         std::function<void(BuildSlotHold)> granted);

/// The "queue" progress event of a run that is about to wait for the build slot.
records::DesktopBuildProgressEvent queue_event(const char* message, std::int32_t eta_seconds, const std::string& job_id,
                                               std::uint64_t position);

}  // namespace velkor::build
