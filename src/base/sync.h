#pragma once
// Locks for state that command tasks share. Commands run as tasks on worker threads that may block, so these
// are plain mutexes held across blocking work.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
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
  /// Takes the mutex at once and answers true, or joins the waiters in order of arrival without a thread
  /// waiting and answers false: the unlock that reaches this waiter hands the mutex to it and calls `resume`
  /// on the unlocking thread (which should only hand the work on).
  bool lock_or_park(std::function<void()> resume) {
    std::lock_guard guard(mutex_);
    const std::uint64_t ticket = next_ticket_++;
    if (serving_ == ticket) return true;
    parked_.emplace(ticket, std::move(resume));
    return false;
  }
  void unlock() {
    std::function<void()> resume;
    {
      std::lock_guard guard(mutex_);
      ++serving_;
      if (const auto next = parked_.find(serving_); next != parked_.end()) {
        resume = std::move(next->second);
        parked_.erase(next);
      }
    }
    if (resume) {
      resume();
    } else {
      turn_.notify_all();
    }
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
  std::map<std::uint64_t, std::function<void()>> parked_;  // by ticket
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
