#include "platform/thread_stack.h"

#include <process.h>
#include <windows.h>

#include "platform/windows/wide.h"

namespace velkor::platform {

namespace {

struct ThreadJob {
  const std::function<void()>* fn;
  bool failed = false;
};

unsigned __stdcall thread_main(void* arg) {
  auto* job = static_cast<ThreadJob*>(arg);
  try {
    (*job->fn)();
  } catch (...) {
    job->failed = true;
  }
  return 0;
}

}  // namespace

ThreadOutcome run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& fn) {
  if (stack_bytes > 0xFFFFFFFFu) return ThreadOutcome::NotCreated;
  ThreadJob job{&fn};
  // The size is the stack's reservation, as a stack size means elsewhere, not the memory committed at once.
  const uintptr_t raw = ::_beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), thread_main, &job,
                                         STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (raw == 0) return ThreadOutcome::NotCreated;
  windows::UniqueHandle thread(reinterpret_cast<HANDLE>(raw));
  ::WaitForSingleObject(thread.get(), INFINITE);
  return job.failed ? ThreadOutcome::Failed : ThreadOutcome::Finished;
}

}  // namespace velkor::platform
