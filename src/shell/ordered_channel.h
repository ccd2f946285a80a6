#pragma once
// The one ordered way from any thread to the page: messages are queued in the order they are posted and
// taken in that order by the main thread. The first message after the queue was last emptied asks the main
// thread (through `wake`) to come and take them.

#include <deque>
#include <functional>
#include <iterator>
#include <mutex>
#include <vector>

namespace velkor::shell {

template <class T>
class OrderedChannel {
 public:
  explicit OrderedChannel(std::function<void()> wake) : wake_(std::move(wake)) {}

  /// Any thread. Never blocks on the main thread.
  void post(T message) {
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(message));
      wake = !wake_pending_;
      wake_pending_ = true;
    }
    if (wake && wake_) wake_();
  }

  /// Main thread: everything posted so far, oldest first.
  std::vector<T> take_all() {
    std::lock_guard lock(mutex_);
    std::vector<T> out(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
    wake_pending_ = false;
    return out;
  }

 private:
  std::function<void()> wake_;
  std::mutex mutex_;
  std::deque<T> queue_;
  bool wake_pending_ = false;
};

}  // namespace velkor::shell
