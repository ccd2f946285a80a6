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
//   nothing on the main thread.

#include <cstddef>
#include <functional>

namespace velkor::app {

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

}  // namespace velkor::app
