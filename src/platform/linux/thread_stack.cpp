/*
 * Runs a function on a new thread with a chosen stack size and waits for it to end, so the job
 * record can live on the caller's stack.
 */
#include "platform/thread_stack.h"

#include <pthread.h>

namespace velkor::platform {
namespace {

struct ThreadJob {
  const std::function<void()>* fn;
  bool failed = false;
};

void* thread_main(void* arg) {
  auto* job = static_cast<ThreadJob*>(arg);
  try {
    (*job->fn)();
  } catch (...) {
    // An exception must not leave a pthread start routine, so it becomes a flag that the caller
    // reads after the join.
    job->failed = true;
  }
  return nullptr;
}

}  // namespace

ThreadOutcome run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& fn) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return ThreadOutcome::NotCreated;
  // A size below PTHREAD_STACK_MIN is refused here, and fn never runs.
  if (pthread_attr_setstacksize(&attributes, stack_bytes) != 0) {
    pthread_attr_destroy(&attributes);
    return ThreadOutcome::NotCreated;
  }
  ThreadJob job{&fn};
  pthread_t thread;
  const int created = pthread_create(&thread, &attributes, thread_main, &job);
  pthread_attr_destroy(&attributes);
  if (created != 0) return ThreadOutcome::NotCreated;
  pthread_join(thread, nullptr);
  return job.failed ? ThreadOutcome::Failed : ThreadOutcome::Finished;
}

}  // namespace velkor::platform
