#pragma once
// Locks for state that command tasks share. Commands run as tasks on worker threads that may block, so these
// are plain mutexes held across blocking work.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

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

}  // namespace velkor::base
