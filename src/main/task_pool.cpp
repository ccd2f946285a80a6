#include "main/task_pool.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace velkor::app {
namespace {

class TaskPool {
 public:
  void spawn(std::function<void()> task) {
    std::unique_lock guard(mutex_);
    queue_.push_back(std::move(task));
    // Each waiting worker takes one queued task; more tasks than waiting workers need a new worker.
    if (idle_ >= queue_.size()) {
      wake_.notify_one();
      return;
    }
    guard.unlock();
    std::thread([this] { work(); }).detach();
  }

 private:
  void work() {
    std::unique_lock guard(mutex_);
    for (;;) {
      if (queue_.empty()) {
        // An idle worker lingers a while for the next task, then ends. It counts as idle exactly while it
        // waits, however it wakes (notified, timed out with a task queued, or spuriously).
        ++idle_;
        const bool woken = wake_.wait_for(guard, std::chrono::seconds(30), [&] { return !queue_.empty(); });
        --idle_;
        if (!woken) return;
      }
      std::function<void()> task = std::move(queue_.front());
      queue_.pop_front();
      guard.unlock();
      try {
        task();
      } catch (...) {
      }
      guard.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::size_t idle_ = 0;
};

TaskPool& pool() {
  // Never destroyed: tasks may still run while the process ends.
  static TaskPool* instance = new TaskPool();
  return *instance;
}

}  // namespace

void spawn_task(std::function<void()> task) { pool().spawn(std::move(task)); }

}  // namespace velkor::app
