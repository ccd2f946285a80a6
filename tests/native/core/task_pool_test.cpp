// Work done beside a task on the pool's workers.

#include "core/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace velkor::core {
namespace {

using namespace std::chrono_literals;

// Holds every worker of the pool until released, so that nothing queued is begun meanwhile.
class BusyWorkers {
 public:
  BusyWorkers() {
    for (std::size_t i = 0; i < worker_limit(); ++i) {
      spawn_task([this, release = release_] {
        ++started_;
        release.wait();
      });
    }
    while (started_.load() < worker_limit()) std::this_thread::sleep_for(1ms);
  }
  ~BusyWorkers() { free(); }
  void free() {
    if (!freed_.exchange(true)) go_.set_value();
  }

 private:
  std::promise<void> go_;
  std::shared_future<void> release_ = go_.get_future().share();
  std::atomic<std::size_t> started_{0};
  std::atomic<bool> freed_{false};
};

TEST(Beside, WorkNoWorkerBeganRunsOnTheAskingThreadInsteadOfWaitingInTheQueue) {
  BusyWorkers busy;
  Beside<std::thread::id> beside([] { return std::this_thread::get_id(); });
  EXPECT_EQ(beside.get(), std::this_thread::get_id());

  Beside<int> failing([]() -> int { throw std::runtime_error("refused"); });
  EXPECT_THROW(
      {
        try {
          failing.get();
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "refused");
          throw;
        }
      },
      std::runtime_error);
}

TEST(Beside, WorkRunsOnAWorkerAndAHandleThatGoesWaitsForWorkUnderWay) {
  std::promise<void> began;
  std::atomic<bool> finished{false};
  std::thread::id ran_on;
  {
    Beside<int> beside([&] {
      ran_on = std::this_thread::get_id();
      began.set_value();
      std::this_thread::sleep_for(50ms);
      finished = true;
      return 1;
    });
    began.get_future().wait();
  }
  EXPECT_TRUE(finished.load());
  EXPECT_NE(ran_on, std::this_thread::get_id());
}

TEST(Beside, WorkNotBegunWhenItsHandleGoesIsDropped) {
  std::atomic<bool> ran{false};
  BusyWorkers busy;
  {
    Beside<int> beside([&] { return ran = true, 1; });
  }
  busy.free();
  // Whatever the freed workers take up next, the dropped work is not among it.
  Beside<int> after([] { return 2; });
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(after.get(), 2);
  EXPECT_FALSE(ran.load());
}

}  // namespace
}  // namespace velkor::core
