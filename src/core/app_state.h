#pragma once
// The one shared application state, created before the shell and shared by reference count.
//
// Commands run as tasks on worker threads that may block, so the "asynchronous" mutexes are plain mutexes
// held across blocking work; `build_slot` is a ticket lock so that runs are served in order of arrival.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "core/pending_update.h"

namespace velkor {

/// A mutex without a value whose waiters are served first come, first served.
class FifoMutex {
 public:
  void lock() {
    std::unique_lock guard(mutex_);
    const std::uint64_t ticket = next_ticket_++;
    turn_.wait(guard, [&] { return serving_ == ticket; });
  }
  void unlock() {
    {
      std::lock_guard guard(mutex_);
      ++serving_;
    }
    turn_.notify_all();
  }
  /// The holder and the waiters right now (0 when free).
  std::uint64_t occupancy() const {
    std::lock_guard guard(mutex_);
    return next_ticket_ - serving_;
  }
 private:
  mutable std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t serving_ = 0;
};

/// A mutex over a value. Held across blocking work by the task that took it.
template <class T>
class Guarded {
 public:
  class Lock {
   public:
    explicit Lock(Guarded& owner) : guard_(owner.mutex_), value_(owner.value_) {}
    T& operator*() { return value_; }
    T* operator->() { return &value_; }

   private:
    std::unique_lock<std::mutex> guard_;
    T& value_;
  };
  Lock lock() { return Lock(*this); }

 private:
  std::mutex mutex_;
  T value_{};
};

/// The last accepted sign-in callback URL. The slot is marked damaged when a holder ends abnormally while
/// holding it; a damaged slot is never written again and taking from it fails.
class PendingOAuthCallback {
 public:
  /// Stores `url`, replacing the held one. Returns false (and stores nothing) when the slot is damaged.
  bool store(std::string url) {
    std::lock_guard guard(mutex_);
    if (damaged_) return false;
    value_ = std::move(url);
    return true;
  }
  /// Takes the held URL and empties the slot; nullopt when empty. Throws std::runtime_error when damaged.
  std::optional<std::string> take();
  /// Runs `fn(std::optional<std::string>&)` under the lock; an exception escaping `fn` damages the slot.
  template <class Fn>
  void with(Fn&& fn) {
    std::lock_guard guard(mutex_);
    if (damaged_) throw std::runtime_error("poisoned lock: another task failed inside");
    try {
      fn(value_);
    } catch (...) {
      damaged_ = true;
      throw;
    }
  }
  bool damaged() const {
    std::lock_guard guard(mutex_);
    return damaged_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> value_;
  bool damaged_ = false;
};

inline std::optional<std::string> PendingOAuthCallback::take() {
  std::lock_guard guard(mutex_);
  if (damaged_) throw std::runtime_error("poisoned lock: another task failed inside");
  std::optional<std::string> taken = std::move(value_);
  value_.reset();
  return taken;
}

struct AppState {
  PendingOAuthCallback pending_oauth_callback;
  Guarded<std::optional<bool>> install_mode;  // true = reinstall, false = update
  FifoMutex build_slot;
  std::atomic<std::uint64_t> build_queue_waiting{0};
  Guarded<std::optional<PendingUpdate>> pending_update;
  std::atomic<bool> install_on_quit{false};
};

}  // namespace velkor
