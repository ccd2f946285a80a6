#pragma once
// Running a function on a new thread with a stack of a chosen size, and waiting for it.

#include <cstddef>
#include <functional>

namespace velkor::platform {

enum class ThreadOutcome {
  Finished,    // the function returned
  Failed,      // the function ended with an exception
  NotCreated,  // the thread could not be created
};

/// Runs `fn` on a new thread whose stack is `stack_bytes` large and waits for it to end.
ThreadOutcome run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& fn);

}  // namespace velkor::platform
