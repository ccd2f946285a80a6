#include "build/build_slot.h"

#include <utility>

namespace velkor::build {

std::uint64_t join_build_queue(BuildState& state) noexcept { return state.build_queue_waiting.fetch_add(1) + 1; }

BuildSlotHold::BuildSlotHold(BuildState& state) : state_(&state) {
  state_->build_slot.lock();
  state_->build_queue_waiting.fetch_sub(1);
}

BuildSlotHold::BuildSlotHold(BuildState& state, std::adopt_lock_t) noexcept : state_(&state) {
  state_->build_queue_waiting.fetch_sub(1);
}

BuildSlotHold::BuildSlotHold(BuildSlotHold&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}

BuildSlotHold::~BuildSlotHold() {
  if (state_ != nullptr) state_->build_slot.unlock();
}

void wait_for_build_slot(BuildState& state, std::function<void(std::function<void()>)> hand_on,
                         std::function<void(BuildSlotHold)> granted) {
  // The FIFO mutex hands the slot over; the hold is made where the run goes on, so that the run stops
  // counting as waiting there, as a blocking take does once it returns.
  auto give = [&state, granted = std::move(granted)] { granted(BuildSlotHold(state, std::adopt_lock)); };
  if (state.build_slot.lock_or_park([give, hand_on = std::move(hand_on)] { hand_on(give); })) give();
}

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
