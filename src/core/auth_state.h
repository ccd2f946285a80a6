#pragma once
// The core's slice of the application state: the sign-in callback that arrived before the page asked for it.
// src/main assembles the whole state from the areas' slices; each command body takes only its own.

#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace velkor::core {

/// The last accepted sign-in callback URL. The slot is marked damaged when a holder ends abnormally while
/// holding it; a damaged slot is never written again and taking from it fails.
class PendingOAuthCallback {
 public:
  /// Stores `url`, replacing the held one. Returns false (and stores nothing) when the slot is damaged.
  bool store(std::string url) {
    std::lock_guard guard(mutex_);
    if (damaged_) return false;
    value_ = std::move(url);
    return true;
  }
  /// Takes the held URL and empties the slot; nullopt when empty. Throws std::runtime_error when damaged.
  std::optional<std::string> take();
  /// Runs `fn(std::optional<std::string>&)` under the lock; an exception escaping `fn` damages the slot.
  template <class Fn>
  void with(Fn&& fn) {
    std::lock_guard guard(mutex_);
    if (damaged_) throw std::runtime_error("poisoned lock: another task failed inside");
    try {
      fn(value_);
    } catch (...) {
      damaged_ = true;
      throw;
    }
  }
  bool damaged() const {
    std::lock_guard guard(mutex_);
    return damaged_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> value_;
  bool damaged_ = false;
};

inline std::optional<std::string> PendingOAuthCallback::take() {
  std::lock_guard guard(mutex_);
  if (damaged_) throw std::runtime_error("poisoned lock: another task failed inside");
  std::optional<std::string> taken = std::move(value_);
  value_.reset();
  return taken;
}

struct AuthState {
  PendingOAuthCallback pending_oauth_callback;
};

}  // namespace velkor::core
