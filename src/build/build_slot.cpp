#include "build/build_slot.h"

namespace velkor::build {

std::uint64_t join_build_queue(BuildState& state) noexcept { return state.build_queue_waiting.fetch_add(1) + 1; }

BuildSlotHold::BuildSlotHold(BuildState& state) : state_(state) {
  state_.build_slot.lock();
  state_.build_queue_waiting.fetch_sub(1);
}

BuildSlotHold::BuildSlotHold(BuildState& state, std::adopt_lock_t) : state_(state) {
  state_.build_queue_waiting.fetch_sub(1);
}

bool park_for_build_slot(BuildState& state, std::function<void()> resume) {
  return state.build_slot.lock_or_park(std::move(resume));
}

BuildSlotHold::~BuildSlotHold() { state_.build_slot.unlock(); }

records::DesktopBuildProgressEvent queue_event(const char* message, std::int32_t eta_seconds, const std::string& job_id,
                                               std::uint64_t position) {
  records::DesktopBuildProgressEvent event{};
  event.phase = "queue";
  event.message = message;
  event.progressPercent = 6;
  event.etaSeconds = eta_seconds;
  event.jobId = job_id;
  event.queuePending = static_cast<decltype(event.queuePending)::value_type>(position);
  return event;
}

}  // namespace velkor::build
