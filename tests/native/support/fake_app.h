/*
 * Records what the code under test sends to its application handle and answers its dialogs from a
 * prepared queue. FakeApp keeps its event list and window counter under one mutex, and each emit
 * wakes the threads blocked in wait_for_events. ScriptedDialogs has a mutex of its own for its
 * requests and answers. A test queues answers through scripted_dialogs() before the dialogs open,
 * then waits for events and reads a copy of them.
 */
#pragma once
// An application handle for tests: records every event, scripts the dialogs.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/build_info.h"
#include "core/window_port.h"

namespace velkor::testing {

struct EmittedEvent {
  std::string name;
  std::string payload;
};

class ScriptedDialogs : public core::Dialogs {
 public:
  /// Answers queued in order; an empty queue answers "cancelled".
  std::deque<std::optional<core::DialogChoice>> answers;
  // The test reads these lists without the lock, so it should do so only once no other thread can
  // be in a dialog call.
  std::vector<core::FolderDialogOptions> folder_requests;
  std::vector<core::SaveDialogOptions> save_requests;

  std::optional<core::DialogChoice> pick_folder(const core::FolderDialogOptions& options) override {
    std::lock_guard guard(mutex_);
    folder_requests.push_back(options);
    return next();
  }
  std::optional<core::DialogChoice> save_file(const core::SaveDialogOptions& options) override {
    std::lock_guard guard(mutex_);
    save_requests.push_back(options);
    return next();
  }

 private:
  // Runs with mutex_ already held by the caller; locking it again here would deadlock.
  std::optional<core::DialogChoice> next() {
    if (answers.empty()) return std::nullopt;
    auto answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
  std::mutex mutex_;
};

class FakeApp : public core::AppHandle {
 public:
  void emit(std::string_view event, std::string payload_json) noexcept override {
    std::lock_guard guard(mutex_);
    events_.push_back({std::string(event), std::move(payload_json)});
    changed_.notify_all();
  }
  core::Dialogs& dialogs() override { return dialogs_; }
  std::string package_version() const override { return std::string(base::kVersion); }
  void show_main_window() noexcept override {
    std::lock_guard guard(mutex_);
    ++windows_shown_;
  }

  std::vector<EmittedEvent> events() const {
    std::lock_guard guard(mutex_);
    return events_;
  }
  /// Waits until at least `count` events were emitted; false after the timeout.
  bool wait_for_events(std::size_t count, int timeout_ms = 5000) const {
    std::unique_lock guard(mutex_);
    // The count runs from construction, and events emitted before the call satisfy it at once.
    return changed_.wait_for(guard, std::chrono::milliseconds(timeout_ms), [&] { return events_.size() >= count; });
  }
  int windows_shown() const {
    std::lock_guard guard(mutex_);
    return windows_shown_;
  }
  ScriptedDialogs& scripted_dialogs() { return dialogs_; }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<EmittedEvent> events_;
  ScriptedDialogs dialogs_;
  int windows_shown_ = 0;
};

}  // namespace velkor::testing
