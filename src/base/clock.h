#pragma once
// Time as the records write it. Pure: the caller reads the clock and hands the time in.

#include <chrono>
#include <cstdint>

namespace velkor::base {

/// Milliseconds since the Unix epoch of `since_epoch` (whole seconds * 1000 + the milliseconds of the
/// fraction); 0 for a time before the epoch, which the records cannot hold.
constexpr std::int64_t unix_millis(std::chrono::system_clock::duration since_epoch) noexcept {
  using namespace std::chrono;
  if (since_epoch.count() < 0) return 0;
  const auto secs = duration_cast<seconds>(since_epoch);
  const auto millis = duration_cast<milliseconds>(since_epoch - secs);
  return static_cast<std::int64_t>(secs.count()) * 1000 + static_cast<std::int64_t>(millis.count());
}

}  // namespace velkor::base
