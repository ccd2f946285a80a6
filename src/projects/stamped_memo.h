#pragma once
// What this program itself last wrote, or read and checked, at a path, remembered with the file's stamp
// (platform::FileStamp), so that reading and checking it again can be left out while the file stays exactly as
// it was: a file written to, replaced (a restored backup, a sync) or removed since has another stamp or none,
// and is then read as usual. Only the few latest files are kept.

#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/files.h"

namespace velkor::projects {

template <class T>
class StampedMemo {
 public:
  /// Remembers `value` for the file as it stands now (a file just written by this program).
  void remember(const std::filesystem::path& file, T value) noexcept {
    remember_as(file, platform::file_stamp(file), std::move(value));
  }

  /// Remembers `value` for the file as it stood at `before` (taken before it was read), when it still stands so.
  void remember_as(const std::filesystem::path& file, const std::optional<platform::FileStamp>& before,
                   T value) noexcept {
    try {
      const std::optional<platform::FileStamp> now = platform::file_stamp(file);
      const std::lock_guard guard(mutex_);
      forget_locked(file);
      if (!before || now != before) return;
      entries_.push_back({file, *now, std::move(value)});
      if (entries_.size() > kKept) entries_.pop_front();
    } catch (...) {
      // Not remembered: the file is read the next time.
    }
  }

  /// The value remembered for the file when it still stands as it was then.
  std::optional<T> recall(const std::filesystem::path& file) const {
    const std::optional<platform::FileStamp> now = platform::file_stamp(file);
    if (!now) return std::nullopt;
    const std::lock_guard guard(mutex_);
    for (const Entry& entry : entries_) {
      if (entry.file == file) return entry.stamp == *now ? std::optional<T>(entry.value) : std::nullopt;
    }
    return std::nullopt;
  }

 private:
  static constexpr std::size_t kKept = 8;
  struct Entry {
    std::filesystem::path file;
    platform::FileStamp stamp;
    T value;
  };
  void forget_locked(const std::filesystem::path& file) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->file == file) {
        entries_.erase(it);
        return;
      }
    }
  }

  mutable std::mutex mutex_;
  std::deque<Entry> entries_;
};

}  // namespace velkor::projects
