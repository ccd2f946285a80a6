#pragma once
// Streaming JSON writer appending to one std::string, compact or pretty (two-space indent, LF).

#include <cstdint>
#include <string>
#include <string_view>

namespace velkor::json {

// Appends `s` as a JSON string: the short escapes for " \ \b \t \n \f \r, \u00xx (lower-case) for the other
// control characters, everything else raw. Invalid UTF-8 is written as U+FFFD so the output is always
// valid JSON.
void append_escaped_string(std::string& out, std::string_view s);

// Shortest round-trip text: plain form for decimal exponents -5..15 (a whole value gets ".0"), exponent
// form with an explicit sign otherwise. Non-finite values give "null".
void append_double(std::string& out, double d);
void append_int(std::string& out, std::int64_t v);
void append_uint(std::string& out, std::uint64_t v);

/// Where a streaming Writer hands its bytes, in pieces of any size.
class Sink {
 public:
  virtual void write(std::string_view bytes) = 0;

 protected:
  ~Sink() = default;
};

class Writer {
 public:
  /// Appends everything to `out`.
  Writer(std::string& out, bool pretty) : out_(&out), pretty_(pretty) {}
  /// Streams into `sink` through one buffer of a fixed size, which every byte passes, long runs of plain
  /// text included. finish() hands on what is still buffered.
  Writer(Sink& sink, bool pretty);

  void null() { out_->append("null", 4); }
  void boolean(bool b) { b ? out_->append("true", 4) : out_->append("false", 5); }
  void integer(std::int64_t v) { append_int(*out_, v); }
  void unsigned_integer(std::uint64_t v) { append_uint(*out_, v); }
  void floating(double d) { append_double(*out_, d); }
  void string(std::string_view s);

  void object_begin() {
    out_->push_back('{');
    ++level_;
  }
  // Starts a member: the separator, the line break and indent (pretty), the key and the colon.
  void member(std::string_view key, bool first) {
    if (!first) out_->push_back(',');
    if (pretty_) new_line();
    append_escaped_string(*out_, key);
    if (pretty_) {
      out_->append(": ", 2);
    } else {
      out_->push_back(':');
    }
  }
  void object_end(bool empty) {
    --level_;
    if (pretty_ && !empty) new_line();
    out_->push_back('}');
    if (sink_ && out_->size() >= kSpillAt) spill();
  }
  void array_begin() {
    out_->push_back('[');
    ++level_;
  }
  void element(bool first) {
    if (!first) out_->push_back(',');
    if (pretty_) new_line();
  }
  void array_end(bool empty) {
    --level_;
    if (pretty_ && !empty) new_line();
    out_->push_back(']');
    if (sink_ && out_->size() >= kSpillAt) spill();
  }

  /// Hands the buffered bytes to the sink (nothing to do when writing into a string).
  void finish() {
    if (sink_) spill();
  }

 private:
  static constexpr std::size_t kSpillAt = std::size_t{1} << 17;

  void new_line() {
    // Indents are short: one append of a slice of a ready line break and spaces.
    static constexpr char kIndent[] =
        "\n                                                                                ";
    const std::size_t width = static_cast<std::size_t>(level_) * 2 + 1;
    if (width <= sizeof kIndent - 1) {
      out_->append(kIndent, width);
    } else {
      out_->push_back('\n');
      out_->append(width - 1, ' ');
    }
  }
  void spill();

  std::string* out_;
  Sink* sink_ = nullptr;
  std::string buffer_;
  bool pretty_;
  int level_ = 0;
};

/// The text that `fill` writes for `value`, compact or pretty, as one string of exactly its size.
std::string write_text(bool pretty, void (*fill)(Writer&, const void*), const void* value);

class Value;
// Writes a document; object members in the order they are held.
void write_value(Writer& w, const Value& v);

}  // namespace velkor::json
