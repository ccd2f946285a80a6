#pragma once
// Locks for state that command tasks share. Commands run as tasks on worker threads that may block, so these
// are plain mutexes held across blocking work.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace velkor::base {

/// A mutex without a value whose waiters are served first come, first served (a ticket lock), so that runs
/// waiting for one slot are served in order of arrival.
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
    Lock(std::unique_lock<std::timed_mutex> guard, T& value) : guard_(std::move(guard)), value_(value) {}
    T& operator*() { return value_; }
    T* operator->() { return &value_; }

   private:
    std::unique_lock<std::timed_mutex> guard_;
    T& value_;
  };
  Lock lock() { return Lock(*this); }
  /// The lock when it could be taken within `limit`; nullopt otherwise (for a waiter that must not wait
  /// without end, such as the program's exit).
  template <class Rep, class Period>
  std::optional<Lock> try_lock_for(std::chrono::duration<Rep, Period> limit) {
    std::unique_lock<std::timed_mutex> guard(mutex_, limit);
    if (!guard.owns_lock()) return std::nullopt;
    return std::optional<Lock>(std::in_place, std::move(guard), value_);
  }

 private:
  std::timed_mutex mutex_;
  T value_{};
};

}  // namespace velkor::base
