#pragma once
// A failure whose text reaches the page unchanged.
//
// Command bodies end either with an answer value or by throwing a Failure; the command layer turns the
// Failure's text into the rejection of the page's call. Anything else that escapes a body is an internal
// error and is reported as such (never as the body's own text).

#include <memory>
#include <stdexcept>
#include <string>

namespace velkor::base {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& text)
      : std::runtime_error(text), text_(std::make_shared<const std::string>(text)) {}
  explicit Failure(const char* text) : Failure(std::string(text)) {}

  /// The whole text. what() is a C string and ends at the first NUL character, which a text quoting the
  /// page's own input (a file name, say) may hold; whatever reaches the page reads text().
  /// Held shared, as the base holds its copy, so that copying the exception cannot throw.
  const std::string& text() const noexcept { return *text_; }

 private:
  std::shared_ptr<const std::string> text_;
};

}  // namespace velkor::base
