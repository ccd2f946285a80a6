#pragma once
// Strict pull reader over UTF-8 JSON text. Failures are thrown as ParseError with the position where the
// reading stopped: "peek" failures point at the next byte, "consumed" failures at the last byte read.

#include <cstdint>
#include <string>
#include <string_view>

#include "records/json.h"

namespace velkor::json {

// A number as read: non-negative integers as U64, negative ones as I64, everything else (fraction,
// exponent, or an integer too large for both) as F64.
struct Number {
  enum class Kind { U64, I64, F64 };
  Kind kind = Kind::U64;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double d = 0.0;
};

// A number of a document in the same classes as read from text.
Number number_of(const Value& v);

// Texts of found values for "invalid type" / "invalid value".
std::string found_text(const Number& n);
std::string found_text(const Value& v);
std::string found_string_text(std::string_view s);

class TextReader {
 public:
  static constexpr int kDepthLimit = 128;

  explicit TextReader(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  // Skips white space; the next byte, or -1 at the end of the text.
  int peek() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    return p_ < end_ ? static_cast<unsigned char>(*p_) : -1;
  }
  void advance() { ++p_; }

  [[noreturn]] void fail_peek(std::string_view msg) const;
  [[noreturn]] void fail_consumed(std::string_view msg) const;

  // At a peeked '[' or '{': counts the level (failing when the limit is reached) and consumes the bracket.
  void enter() {
    if (--remaining_depth_ == 0) fail_peek("recursion limit exceeded");
    ++p_;
  }
  void leave() { ++remaining_depth_; }

  // At a peeked '"'.
  void read_string(std::string& out);
  // At a peeked '"'; the view stays valid until the next key is read.
  std::string_view read_key();
  // At a peeked '-' or digit. Without `convert` only the grammar is checked (skipped values).
  Number read_number(bool convert = true);
  // At a peeked 't', 'f' or 'n'.
  bool read_bool();
  void read_null();

  // Reads and drops any well-formed value (without recursion).
  void skip_value();
  // Reads any value into a document (without recursion); repeated keys are all kept.
  Value read_value();

  // Reads the value standing here as the "found" part and fails with "invalid type: …, expected …".
  [[noreturn]] void invalid_type(std::string_view expected);

  // Array elements: true when an element follows (handles the separator); false at a peeked ']'.
  bool next_element(bool& first);
  // After the last element wanted: consumes ']' or fails with trailing characters/comma.
  void end_array();
  // Object members: true when a key follows (handles the separator); false at a peeked '}'.
  bool next_key(bool& first);
  void expect_colon();
  // At a peeked ']' or '}'.
  void close() {
    ++p_;
    leave();
  }
  // After the whole value: only white space may follow.
  void finish() {
    if (peek() != -1) fail_peek("trailing characters");
  }

 private:
  void scan_string(std::string* out, bool& plain);
  std::uint32_t hex4();
  void literal(const char* rest);
  void skip_number();
  void parse_escape(std::string& out);
  void skip_string();

  const char* begin_;
  const char* p_;
  const char* end_;
  const char* str_start_ = nullptr;
  int remaining_depth_ = kDepthLimit;
  std::string scratch_;
};

}  // namespace velkor::json
