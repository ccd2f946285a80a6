#pragma once
// A failure whose text reaches the page unchanged.
//
// Command bodies end either with an answer value or by throwing a Failure; the command layer turns the
// Failure's text into the rejection of the page's call. Anything else that escapes a body is an internal
// error and is reported as such (never as the body's own text).

#include <stdexcept>
#include <string>

namespace velkor {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& text) : std::runtime_error(text) {}
  explicit Failure(const char* text) : std::runtime_error(text) {}
};

}  // namespace velkor
