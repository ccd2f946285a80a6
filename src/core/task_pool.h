#pragma once
// The threads that command tasks run on.
//
// Workers: a fixed number of threads (the core count, at least four) serving one queue in order of arrival,
// so that a flood of calls waits in the queue instead of starting thousands of threads. A task on a worker
// waits only for its own work (files, child processes, the network), never for the main thread and never for
// another task, so every queued task is reached:
// - a body that waits for a dialog waits for the main thread: it runs on the window lane, one thread of its
//   own outside the workers that serves such bodies one after the other (one dialog at a time);
// - a body that waits for a remote server (a download, the update feed) runs on the network lane, threads of
//   their own outside the workers: however slowly a server answers, the other commands are served;
// - a run waiting for the build slot holds no thread at all: it is parked with the slot and resumed on a
//   worker, at the front of the queue, once the slot has been handed to it;
// - the main thread never waits for a worker; at exit it takes the updater's locks, whose holders wait for
//   nothing on the main thread;
// - a task that splits its own work (a save stages its files while its manifest and restore point are staged)
//   hands the parts to the workers as Beside work: a part no worker has begun by the time its answer is wanted
//   is run by the task itself, so a task waits only for work under way, never for work still queued.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

namespace velkor::core {

/// Queues `task` for a worker and returns without waiting. Exceptions escaping `task` are swallowed
/// (callers catch what they mean to report).
void spawn_task(std::function<void()> task);

/// Queues `task` for a worker ahead of the tasks already waiting (a resumed run that holds the build slot:
/// every other run waits for it).
void spawn_task_first(std::function<void()> task);

/// Queues `task` for the window lane.
void spawn_window_task(std::function<void()> task);

/// Queues `task` for the network lane: threads of their own (network_lane_limit()) for bodies that wait for a
/// remote server, each request bounded by its deadline and stall limit, so that the workers stay free.
void spawn_network_task(std::function<void()> task);

/// How many threads the network lane runs at most.
std::size_t network_lane_limit() noexcept;

/// How many workers the pool runs at most.
std::size_t worker_limit() noexcept;

/// Work of a task done beside it on the workers, whose answer the task takes with get(). When no worker has
/// begun the work by then (every worker busy, or no thread to be had), get() runs it on the asking thread:
/// waiting for queued work could wait for ever when every worker waits so. Work not begun when the handle
/// goes is dropped; work under way is waited for, so what it refers to may live on the asking task's stack.
template <class T>
class Beside {
 public:
  explicit Beside(std::function<T()> work) : state_(std::make_shared<State>()) {
    state_->work = std::move(work);
    try {
      spawn_task([state = state_] {
        if (state->claim()) state->run();
      });
    } catch (const std::system_error&) {
      // No thread to be had: get() runs the work.
    }
  }
  Beside(const Beside&) = delete;
  Beside& operator=(const Beside&) = delete;
  ~Beside() {
    if (state_ && !state_->claim()) state_->wait();
  }

  /// The work's answer, or what it threw. Once only.
  T get() {
    if (state_->claim()) {
      state_->run();
    } else {
      state_->wait();
    }
    std::shared_ptr<State> state = std::move(state_);
    if (state->error) std::rethrow_exception(state->error);
    return std::move(*state->value);
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable finished;
    bool claimed = false;
    bool done = false;
    std::function<T()> work;
    std::optional<T> value;
    std::exception_ptr error;

    // True for the one caller that is to run the work (a worker, or the asking task).
    bool claim() {
      std::lock_guard guard(mutex);
      return !std::exchange(claimed, true);
    }
    void run() {
      try {
        value.emplace(work());
      } catch (...) {
        error = std::current_exception();
      }
      work = nullptr;
      std::lock_guard guard(mutex);
      done = true;
      finished.notify_all();
    }
    void wait() {
      std::unique_lock guard(mutex);
      finished.wait(guard, [this] { return done; });
    }
  };
  std::shared_ptr<State> state_;
};

}  // namespace velkor::core
