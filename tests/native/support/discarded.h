#pragma once
// Waiting for what platform::discard took out of the way: its files go on a thread of their own.

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/discard.h"

namespace velkor::testing {

/// The entries of `folder` once the discarded ones are gone; a discarded entry that outlives ten seconds
/// counts as left (and is listed).
inline std::vector<std::filesystem::path> entries_after_discards(const std::filesystem::path& folder) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    std::vector<std::filesystem::path> found;
    bool discarding = false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      found.push_back(entry.path());
      discarding = discarding || entry.path().filename().string().starts_with(platform::kDiscardedPrefix);
    }
    if (!discarding || std::chrono::steady_clock::now() >= until) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace velkor::testing
