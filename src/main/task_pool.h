#pragma once
// Worker threads for command tasks. Every task gets a worker at once: an idle one is reused, otherwise a
// new one is started, so a task that blocks (a lock, a dialog, a child process) never delays another.

#include <functional>

namespace velkor::app {

/// Starts `task` on a worker thread and returns without waiting. Exceptions escaping `task` are swallowed
/// (callers catch what they mean to report).
void spawn_task(std::function<void()> task);

}  // namespace velkor::app
