#pragma once
// The text of the failure that a call ends with: what most tests of a failing command compare.

#include <functional>
#include <string>

#include "base/failure.h"

namespace velkor::testing {

/// The what() of the `Error` that `fn` throws, or "<no failure>" when it returns. Any other exception
/// escapes, so that a failure of the wrong kind fails the test loudly.
template <class Error = base::Failure>
std::string failure_text(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Error& error) {
    return error.what();
  }
  return "<no failure>";
}

}  // namespace velkor::testing
