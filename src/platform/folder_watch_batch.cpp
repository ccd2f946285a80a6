#include "platform/folder_watch_batch.h"

#include <algorithm>

namespace velkor::platform {

FolderWatchBatch::FolderWatchBatch(std::chrono::milliseconds settle)
    : settle_(std::clamp(settle, std::chrono::milliseconds(0), kLongest)) {}

void FolderWatchBatch::event(Clock::time_point now) {
  if (!first_) first_ = now;
  last_ = std::max(last_, now);
}

FolderWatchBatch::Entry* FolderWatchBatch::entry(const std::string& path, Clock::time_point now) {
  event(now);
  if (const auto found = entries_.find(path); found != entries_.end()) return &found->second;
  if (overflow_) return nullptr;  // the receiver looks at everything anyway
  if (entries_.size() >= kMaxFolderChanges) {
    overflow_ = true;
    return nullptr;
  }
  return &entries_.emplace(path, Entry{now, now, false}).first->second;
}

void FolderWatchBatch::changed(const std::string& path, Clock::time_point now) { entry(path, now); }

void FolderWatchBatch::written(const std::string& path, Clock::time_point now) {
  if (Entry* found = entry(path, now)) {
    found->writing = true;
    found->last_write = now;
  }
}

void FolderWatchBatch::closed(const std::string& path, Clock::time_point now) {
  if (Entry* found = entry(path, now)) found->writing = false;
}

void FolderWatchBatch::overflowed(Clock::time_point now) {
  event(now);
  overflow_ = true;
}

std::optional<FolderWatchBatch::Clock::time_point> FolderWatchBatch::due() const {
  if (!first_ || (entries_.empty() && !overflow_)) return std::nullopt;
  return std::min(last_ + settle_, *first_ + kLongest);
}

bool FolderWatchBatch::held(const Entry& entry, Clock::time_point now) const {
  return entry.writing && now - entry.last_write < settle_ && now - entry.since < kLongestHold;
}

std::optional<FolderChanges> FolderWatchBatch::take(Clock::time_point now) {
  const auto when = due();
  if (!when || now < *when) return std::nullopt;
  FolderChanges changes;
  changes.overflow = overflow_;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!overflow_ && held(it->second, now)) {
      ++it;
      continue;
    }
    changes.paths.push_back(it->first);
    it = entries_.erase(it);
  }
  overflow_ = false;
  // What is held back starts the next batch: it is due when its writing pauses, or a second from now.
  first_.reset();
  if (!entries_.empty()) first_ = now;
  if (changes.paths.empty() && !changes.overflow) return std::nullopt;
  return changes;
}

}  // namespace velkor::platform
