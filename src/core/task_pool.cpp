#include "core/task_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace velkor::core {
namespace {

/// A queue served by at most `limit` threads, started as the queue first needs them and kept from then on.
class TaskQueue {
 public:
  explicit TaskQueue(std::size_t limit) : limit_(limit) {}

  void push(std::function<void()> task, bool first) {
    bool start = false;
    {
      std::lock_guard guard(mutex_);
      if (first) {
        queue_.push_front(std::move(task));
      } else {
        queue_.push_back(std::move(task));
      }
      // A new thread only when the queue holds more tasks than threads wait for, and the limit allows one.
      start = queue_.size() > idle_ && threads_ < limit_;
      if (start) ++threads_;
    }
    if (start) {
      std::thread([this] { work(); }).detach();
    } else {
      wake_.notify_one();
    }
  }

 private:
  void work() {
    std::unique_lock guard(mutex_);
    for (;;) {
      ++idle_;
      wake_.wait(guard, [&] { return !queue_.empty(); });
      --idle_;
      std::function<void()> task = std::move(queue_.front());
      queue_.pop_front();
      guard.unlock();
      try {
        task();
      } catch (...) {
      }
      task = nullptr;  // what the task held goes before the next wait
      guard.lock();
    }
  }

  const std::size_t limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
};

// Never destroyed: tasks may still run while the process ends.
TaskQueue& workers() {
  static TaskQueue* queue = new TaskQueue(worker_limit());
  return *queue;
}

TaskQueue& window_lane() {
  static TaskQueue* queue = new TaskQueue(1);
  return *queue;
}

TaskQueue& network_lane() {
  static TaskQueue* queue = new TaskQueue(network_lane_limit());
  return *queue;
}

}  // namespace

std::size_t network_lane_limit() noexcept { return 4; }

std::size_t worker_limit() noexcept { return std::max<std::size_t>(4, std::thread::hardware_concurrency()); }

void spawn_task(std::function<void()> task) { workers().push(std::move(task), false); }

void spawn_task_first(std::function<void()> task) { workers().push(std::move(task), true); }

void spawn_window_task(std::function<void()> task) { window_lane().push(std::move(task), false); }

}  // namespace velkor::core

namespace velkor::core {

void spawn_network_task(std::function<void()> task) { network_lane().push(std::move(task), false); }

}  // namespace velkor::core
