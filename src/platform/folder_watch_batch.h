#pragma once
// The gathering of a folder watch's events into the batches that its listener receives (folder_watch.h), the
// same on every platform: the platform's loop tells it what happened and when, asks it when the next batch is
// due and takes the batch then. Time comes in from the caller, so the rules are checked without waiting.

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "platform/folder_watch.h"

namespace velkor::platform {

class FolderWatchBatch {
 public:
  using Clock = std::chrono::steady_clock;

  /// A batch is due once `settle` has passed without an event, and at most kLongest after its first event.
  static constexpr std::chrono::milliseconds kLongest{1000};
  /// A file written to without a pause is held back at most this long.
  static constexpr std::chrono::milliseconds kLongestHold{5000};

  explicit FolderWatchBatch(std::chrono::milliseconds settle);

  /// The entry was created, removed, renamed or its attributes changed.
  void changed(const std::string& path, Clock::time_point now);
  /// Bytes were written to the file, which may still be open for writing.
  void written(const std::string& path, Clock::time_point now);
  /// The file was closed after it was written: its writing is over.
  void closed(const std::string& path, Clock::time_point now);
  /// Events were lost.
  void overflowed(Clock::time_point now);
  bool has_overflowed() const noexcept { return overflow_; }

  /// When the next batch is due; nullopt while nothing waits.
  std::optional<Clock::time_point> due() const;
  /// The batch due at `now`: nullopt when none is due or every path waiting is a file still being written.
  std::optional<FolderChanges> take(Clock::time_point now);

 private:
  struct Entry {
    Clock::time_point since;       // when the path joined the batch
    Clock::time_point last_write;  // the last bytes written (while `writing`)
    bool writing = false;
  };
  Entry* entry(const std::string& path, Clock::time_point now);
  void event(Clock::time_point now);
  bool held(const Entry& entry, Clock::time_point now) const;

  std::chrono::milliseconds settle_;
  std::map<std::string, Entry> entries_;  // std::string orders by bytes, unsigned
  bool overflow_ = false;
  std::optional<Clock::time_point> first_;  // the first event since the last batch
  Clock::time_point last_{};
};

}  // namespace velkor::platform
