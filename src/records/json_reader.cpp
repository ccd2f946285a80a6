/*
 * Turns JSON text into numbers, strings and whole documents in one forward pass over the bytes,
 * and renders found values as text for type errors. A single cursor is shared by the reading
 * methods: each starts with it on the first byte of its token and leaves it just behind the last
 * one. Callers therefore peek, choose a method by the byte seen, and close a container once the
 * separator step reports its end. Nesting is held in fixed local arrays instead of recursion,
 * bounded by the reader's depth counter. Lines and columns are worked out only when a failure is
 * thrown.
 */
#include "records/json_reader.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include "base/hex.h"
#include "base/utf8.h"
#include "records/json_writer.h"
#include "records/string_scan.h"

// GCC 12 reports a false "may be used uninitialized" inside std::variant's move of an empty vector when
// a container value is assigned in read_value.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace velkor::json {

namespace {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Packs six bits into each continuation byte and the rest into the lead byte: 0x20AC gives E2 82
// AC. The caller has already refused lone surrogates and joined pairs, so `cp` is a valid code
// point here.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Rescans the text from its start, so successful reads pay nothing for line tracking. `pos` counts
// the bytes up to and including the one to blame, which makes the column 1-based; it counts bytes,
// not characters. When the blamed byte is itself an LF, the result is column 0 of the following
// line.
[[noreturn]] void fail_at(const char* begin, std::size_t pos, std::string_view msg) {
  std::size_t line = 1;
  const char* line_start = begin;
  const char* stop = begin + pos;
  for (const char* q = begin; q < stop; ++q) {
    if (*q == '\n') {
      ++line;
      line_start = q + 1;
    }
  }
  const auto column = static_cast<std::size_t>(stop - line_start);
  std::string text(msg);
  text += " at line ";
  text += std::to_string(line);
  text += " column ";
  text += std::to_string(column);
  throw ParseError(text, line, column);
}

}  // namespace

std::string found_text(const Number& n) {
  std::string s;
  switch (n.kind) {
    case Number::Kind::U64:
      s = "integer `";
      append_uint(s, n.u);
      break;
    case Number::Kind::I64:
      s = "integer `";
      append_int(s, n.i);
      break;
    case Number::Kind::F64:
      s = "floating point `";
      append_double(s, n.d);
      break;
  }
  s.push_back('`');
  return s;
}

std::string found_string_text(std::string_view str) {
  std::string s = "string \"";
  for (char ch : str) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        s += "\\\"";
        break;
      case '\\':
        s += "\\\\";
        break;
      case '\t':
        s += "\\t";
        break;
      case '\r':
        s += "\\r";
        break;
      case '\n':
        s += "\\n";
        break;
      case 0:
        s += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          s += "\\u{";
          if (c >= 0x10) s.push_back(base::hex_digit(c >> 4));
          s.push_back(base::hex_digit(c));
          s.push_back('}');
        } else {
          s.push_back(ch);
        }
    }
  }
  s.push_back('"');
  return s;
}

// Gives a document's number the class its text would have had: an Int of 5 becomes U64 through the
// default `kind`, an Int of -5 becomes I64. A value that is no number ends in as_double, which
// throws.
Number number_of(const Value& v) {
  Number n;
  switch (v.kind()) {
    case Kind::Int:
      if (v.as_int() < 0) {
        n.kind = Number::Kind::I64;
        n.i = v.as_int();
      } else {
        n.u = static_cast<std::uint64_t>(v.as_int());
      }
      break;
    case Kind::UInt:
      n.u = v.as_uint();
      break;
    default:
      n.kind = Number::Kind::F64;
      n.d = v.as_double();
  }
  return n;
}

std::string found_text(const Value& v) {
  switch (v.kind()) {
    case Kind::Null:
      return "null";
    case Kind::Bool:
      return v.as_bool() ? "boolean `true`" : "boolean `false`";
    case Kind::Int:
    case Kind::UInt:
    case Kind::Double:
      return found_text(number_of(v));
    case Kind::String:
      return found_string_text(v.as_string());
    case Kind::Array:
      return "sequence";
    case Kind::Object:
      return "map";
  }
  return "null";
}

// Blames the byte under the cursor without consuming it. The clamp keeps the position inside the
// text at its end: for "[1" the failure is reported at column 2, the last byte there is.
void TextReader::fail_peek(std::string_view msg) const {
  const auto len = static_cast<std::size_t>(end_ - begin_);
  const auto pos = static_cast<std::size_t>(p_ - begin_);
  fail_at(begin_, pos + 1 < len ? pos + 1 : len, msg);
}

// Blames the byte just before the cursor, which is why callers step over an offending byte before
// calling this.
void TextReader::fail_consumed(std::string_view msg) const {
  fail_at(begin_, static_cast<std::size_t>(p_ - begin_), msg);
}

std::uint32_t TextReader::hex4() {
  // With fewer than four bytes left the text is reported as ended, whatever those bytes are, and
  // the cursor moves to the end so that the position says so too.
  if (end_ - p_ < 4) {
    p_ = end_;
    fail_consumed("EOF while parsing a string");
  }
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) {
    const char c = *p_++;
    const int d = base::hex_digit_value(c);
    if (d < 0) fail_consumed("invalid escape");
    v = (v << 4) | static_cast<std::uint32_t>(d);
  }
  return v;
}

// After the backslash.
void TextReader::parse_escape(std::string& out) {
  if (p_ == end_) fail_consumed("EOF while parsing a string");
  const char c = *p_++;
  switch (c) {
    case '"':
      out.push_back('"');
      return;
    case '\\':
      out.push_back('\\');
      return;
    case '/':
      out.push_back('/');
      return;
    case 'b':
      out.push_back('\b');
      return;
    case 'f':
      out.push_back('\f');
      return;
    case 'n':
      out.push_back('\n');
      return;
    case 'r':
      out.push_back('\r');
      return;
    case 't':
      out.push_back('\t');
      return;
    case 'u':
      break;
    default:
      fail_consumed("invalid escape");
  }
  std::uint32_t cp = hex4();
  if (cp >= 0xDC00 && cp <= 0xDFFF) fail_consumed("lone leading surrogate in hex escape");
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    if (p_ == end_) fail_consumed("EOF while parsing a string");
    if (*p_ != '\\') {
      ++p_;
      fail_consumed("unexpected end of hex escape");
    }
    ++p_;
    if (p_ == end_) fail_consumed("EOF while parsing a string");
    if (*p_ != 'u') {
      ++p_;
      fail_consumed("unexpected end of hex escape");
    }
    ++p_;
    const std::uint32_t lo = hex4();
    if (lo < 0xDC00 || lo > 0xDFFF) fail_consumed("lone leading surrogate in hex escape");
    // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
  }
  append_utf8(out, cp);
}

// At the opening quote. When the string has no escapes, `out` stays untouched and `plain` is set: the
// caller takes the raw range [start, p_-1). Otherwise the decoded text is in *out.
void TextReader::scan_string(std::string* out, bool& plain) {
  ++p_;
  // `run` marks the first byte not yet copied to `out`; it matters only once an escape has been
  // seen. Callers must have set str_start_ to the byte after the quote.
  const char* run = p_;
  plain = true;
  // Malformed UTF-8 is remembered and reported only at the closing quote, so a control character,
  // bad escape or missing quote later in the string is reported in its place.
  bool bad_utf8 = false;
  for (;;) {
    while (end_ - p_ >= 8 && !string_scan::word_needs_care(p_)) p_ += 8;
    // Reached with fewer than eight bytes left or when the next eight hold something to look at;
    // from here one byte or sequence is handled before the fast loop is tried again.
    if (p_ == end_) fail_consumed("EOF while parsing a string");
    const auto c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      if (!plain) out->append(run, static_cast<std::size_t>(p_ - run));
      ++p_;
      if (bad_utf8) fail_consumed("invalid unicode code point");
      return;
    }
    if (c == '\\') {
      // The first escape ends the raw-range case: all text since the opening quote is copied now,
      // since nothing was copied before. Later escapes add only the run since the previous one.
      if (plain) {
        plain = false;
        out->clear();
        out->append(str_start_, static_cast<std::size_t>(p_ - str_start_));
      } else {
        out->append(run, static_cast<std::size_t>(p_ - run));
      }
      ++p_;
      parse_escape(*out);
      run = p_;
      continue;
    }
    if (c < 0x20) {
      ++p_;
      fail_consumed("control character (\\u0000-\\u001F) found while parsing a string");
    }
    if (c >= 0x80) {
      const base::Utf8Sequence seq = base::decode_utf8(p_, end_);
      if (!seq.well_formed) bad_utf8 = true;
      p_ += seq.length;
      continue;
    }
    ++p_;
  }
}

void TextReader::read_string(std::string& out) {
  str_start_ = p_ + 1;
  bool plain;
  scan_string(&out, plain);
  // The cursor is behind the closing quote, so p_ - 1 is the quote itself: for "ab" the length
  // comes out as 2.
  if (plain) out.assign(str_start_, static_cast<std::size_t>(p_ - 1 - str_start_));
}

// A key without escapes is a view into the input text and costs no copy; one with escapes is
// decoded into scratch_. skip_string uses the same buffer, so a key must be used or copied before
// the value after it is skipped.
std::string_view TextReader::read_key() {
  str_start_ = p_ + 1;
  bool plain;
  scan_string(&scratch_, plain);
  if (plain) return std::string_view(str_start_, static_cast<std::size_t>(p_ - 1 - str_start_));
  return scratch_;
}

// Skipped strings get the same checks as read ones, since both go through scan_string; only the
// result is dropped.
void TextReader::skip_string() {
  str_start_ = p_ + 1;
  bool plain;
  scan_string(&scratch_, plain);
}

// Checks the grammar first, gathering the integer part in `mag` and the exponent on the way, then
// picks the narrowest class that holds the value. The token is converted to a double only if it
// has a fraction or exponent or fits neither integer type.
Number TextReader::read_number(bool convert) {
  const char* start = p_;
  const bool negative = *p_ == '-';
  if (negative) {
    ++p_;
    if (p_ == end_) fail_consumed("EOF while parsing a value");
  }
  std::uint64_t mag = 0;
  bool overflow = false;
  if (*p_ == '0') {
    ++p_;
    // A leading zero must stand alone, so "01" fails at the 1.
    if (p_ < end_ && is_digit(*p_)) fail_peek("invalid number");
  } else if (*p_ >= '1' && *p_ <= '9') {
    while (p_ < end_ && is_digit(*p_)) {
      const auto d = static_cast<std::uint64_t>(*p_ - '0');
      if (!overflow) {
        // Tests before multiplying, so `mag` never wraps. With mag = 1844674407370955161 a next
        // digit 5 still fits and gives the largest 64-bit value, while 6 sets `overflow`. The
        // remaining digits are still consumed, as the double is later read from the text.
        if (mag > (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
          overflow = true;
        } else {
          mag = mag * 10 + d;
        }
      }
      ++p_;
    }
  } else {
    ++p_;
    fail_consumed("invalid number");
  }
  const char* int_end = p_;
  bool is_float = false;
  if (p_ < end_ && *p_ == '.') {
    ++p_;
    if (p_ == end_ || !is_digit(*p_)) fail_peek("invalid number");
    while (p_ < end_ && is_digit(*p_)) ++p_;
    is_float = true;
  }
  const char* frac_end = p_;
  long long exponent = 0;
  if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
    ++p_;
    bool exp_negative = false;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) {
      exp_negative = *p_ == '-';
      ++p_;
    }
    if (p_ == end_) fail_consumed("EOF while parsing a value");
    if (!is_digit(*p_)) {
      ++p_;
      fail_consumed("invalid number");
    }
    while (p_ < end_ && is_digit(*p_)) {
      // Stops growing after nine significant digits, which keeps a very long exponent from
      // overflowing. The exact value is not needed: `exponent` serves only to tell overflow from
      // underflow below.
      if (exponent < 100000000) exponent = exponent * 10 + (*p_ - '0');
      ++p_;
    }
    if (exp_negative) exponent = -exponent;
    is_float = true;
  }

  Number n;
  // Skipped numbers are not range-checked: 1e999 passes here but fails when it is converted.
  if (!convert) return n;
  if (!is_float && !overflow) {
    if (!negative) {
      n.kind = Number::Kind::U64;
      n.u = mag;
      return n;
    }
    // The limit is 2^63, one more than the positive maximum, so INT64_MIN still fits; negating in
    // unsigned arithmetic avoids signed overflow for it. "-0" becomes I64 zero and loses its sign,
    // and anything lower falls through to F64.
    if (mag <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) {
      n.kind = Number::Kind::I64;
      n.i = mag == 0 ? 0 : static_cast<std::int64_t>(0 - mag);
      return n;
    }
  }
  n.kind = Number::Kind::F64;
  const auto res = std::from_chars(start, p_, n.d);
  if (res.ec == std::errc::result_out_of_range) {
    // Overflow or underflow: find the decimal exponent of the first significant digit.
    const char* digits = negative ? start + 1 : start;
    // from_chars reports too large and too small alike and leaves n.d unset, so the power of ten
    // of the leading digit decides: 123 has magnitude 2, 0.001 has -3. Adding the exponent, 1e400
    // gives 400 and fails, while 1e-400 gives -400 and becomes a zero that keeps its sign.
    long long magnitude = 0;
    const char* q = digits;
    while (q < int_end && *q == '0') ++q;
    if (q < int_end) {
      magnitude = (int_end - q) - 1;
    } else {
      const char* f = int_end < frac_end ? int_end + 1 : frac_end;
      long long zeros = 0;
      while (f < frac_end && *f == '0') {
        ++f;
        ++zeros;
      }
      magnitude = -(zeros + 1);
    }
    if (magnitude + exponent > 0) fail_consumed("number out of range");
    n.d = negative ? -0.0 : 0.0;
  }
  return n;
}

// Each byte is consumed before it is compared, so a mismatch is blamed on the wrong byte. What
// follows the word is not looked at: in "nullx" the x is refused by the caller's next step.
void TextReader::literal(const char* rest) {
  for (const char* r = rest; *r; ++r) {
    if (p_ == end_) fail_consumed("EOF while parsing a value");
    if (*p_++ != *r) fail_consumed("expected ident");
  }
}

bool TextReader::read_bool() {
  const bool value = *p_ == 't';
  ++p_;
  literal(value ? "rue" : "alse");
  return value;
}

void TextReader::read_null() {
  ++p_;
  literal("ull");
}

// Scalars are read in full, so a malformed one fails with its own message and a good one is blamed
// at its last byte. For '[' and '{' nothing is consumed, and the position is that of the byte
// before the bracket.
void TextReader::invalid_type(std::string_view expected) {
  const int c = peek();
  std::string found;
  switch (c) {
    case -1:
      fail_peek("EOF while parsing a value");
    case 'n':
      read_null();
      found = "null";
      break;
    case 't':
    case 'f':
      found = read_bool() ? "boolean `true`" : "boolean `false`";
      break;
    case '"': {
      std::string s;
      read_string(s);
      found = found_string_text(s);
      break;
    }
    case '[':
      found = "sequence";
      break;
    case '{':
      found = "map";
      break;
    default:
      if (c == '-' || (c >= '0' && c <= '9')) {
        found = found_text(read_number());
      } else {
        fail_peek("expected value");
      }
  }
  std::string msg = "invalid type: ";
  msg += found;
  msg += ", expected ";
  msg += expected;
  fail_consumed(msg);
}

// `first` belongs to one open array and must start as true; it lets the first element come without
// a comma. The ']' is left for close(), which also gives the depth level back. Whether a value
// really follows is left to the value reader, so "[," passes here and fails there.
bool TextReader::next_element(bool& first) {
  const int c = peek();
  if (c == ']') return false;
  if (c == -1) fail_peek("EOF while parsing a list");
  if (first) {
    first = false;
    return true;
  }
  if (c != ',') fail_peek("expected `,` or `]`");
  ++p_;
  const int n = peek();
  if (n == ']') fail_peek("trailing comma");
  if (n == -1) fail_peek("EOF while parsing a value");
  return true;
}

void TextReader::end_array() {
  const int c = peek();
  if (c == ']') {
    close();
    return;
  }
  if (c == -1) fail_peek("EOF while parsing a list");
  if (c == ',') {
    ++p_;
    // A comma followed by a further element falls through to "trailing characters", blamed on that
    // element.
    if (peek() == ']') fail_peek("trailing comma");
  }
  fail_peek("trailing characters");
}

// Works as next_element does, but also requires the opening quote of a key, so on true the cursor
// is ready for read_key, read_string or skip_string.
bool TextReader::next_key(bool& first) {
  const int c = peek();
  if (c == '}') return false;
  if (c == -1) fail_peek("EOF while parsing an object");
  if (first) {
    first = false;
    if (c != '"') fail_peek("key must be a string");
    return true;
  }
  if (c != ',') fail_peek("expected `,` or `}`");
  ++p_;
  const int n = peek();
  if (n == '"') return true;
  if (n == '}') fail_peek("trailing comma");
  if (n == -1) fail_peek("EOF while parsing a value");
  fail_peek("key must be a string");
}

void TextReader::expect_colon() {
  const int c = peek();
  if (c == ':') {
    ++p_;
    return;
  }
  if (c == -1) fail_peek("EOF while parsing an object");
  fail_peek("expected `:`");
}

void TextReader::skip_number() { (void)read_number(false); }

// Alternates two steps: the switch consumes a scalar or opens a container, then the inner loop
// finds the next value due, closing containers that have ended. It returns once no container
// opened here is left.
void TextReader::skip_value() {
  // Open containers of this value: '[' or '{', with whether their first member is still due.
  char kinds[kDepthLimit];
  bool firsts[kDepthLimit];
  int n = 0;
  for (;;) {
    const int c = peek();
    switch (c) {
      case -1:
        fail_peek("EOF while parsing a value");
      case '[':
      case '{':
        // Must come before the array writes: it throws when the 128th level would open, counting
        // levels the caller already has open, so `n` stays within the arrays.
        enter();
        kinds[n] = static_cast<char>(c);
        firsts[n] = true;
        ++n;
        break;
      case '"':
        skip_string();
        break;
      case 't':
      case 'f':
        (void)read_bool();
        break;
      case 'n':
        read_null();
        break;
      default:
        if (c == '-' || (c >= '0' && c <= '9')) {
          skip_number();
        } else {
          fail_peek("expected value");
        }
    }
    // Move to the next value still to be read, closing finished containers.
    for (;;) {
      if (n == 0) return;
      if (kinds[n - 1] == '[') {
        if (next_element(firsts[n - 1])) break;
      } else if (next_key(firsts[n - 1])) {
        skip_string();
        expect_colon();
        break;
      }
      close();
      --n;
    }
  }
}

// Follows the same two steps as skip_value but stores what it reads through `slot`, the place
// where the next value belongs.
Value TextReader::read_value() {
  Value root;
  Value* containers[kDepthLimit];
  bool firsts[kDepthLimit];
  int n = 0;
  Value* slot = &root;
  for (;;) {
    const int c = peek();
    switch (c) {
      case -1:
        fail_peek("EOF while parsing a value");
      case '[':
        enter();
        *slot = Array{};
        containers[n] = slot;
        firsts[n] = true;
        ++n;
        break;
      case '{':
        enter();
        *slot = Object{};
        containers[n] = slot;
        firsts[n] = true;
        ++n;
        break;
      case '"': {
        std::string s;
        read_string(s);
        *slot = std::move(s);
        break;
      }
      case 't':
      case 'f':
        *slot = read_bool();
        break;
      case 'n':
        read_null();
        *slot = nullptr;
        break;
      default:
        if (c == '-' || (c >= '0' && c <= '9')) {
          // The Value constructor sorts unsigned numbers again: 5 is stored as Int, and only those
          // above INT64_MAX become UInt.
          const Number num = read_number();
          switch (num.kind) {
            case Number::Kind::U64:
              *slot = num.u;
              break;
            case Number::Kind::I64:
              *slot = num.i;
              break;
            case Number::Kind::F64:
              *slot = num.d;
              break;
          }
        } else {
          fail_peek("expected value");
        }
    }
    for (;;) {
      if (n == 0) return root;
      Value* top = containers[n - 1];
      if (top->is_array()) {
        if (next_element(firsts[n - 1])) {
          Array& a = top->as_array();
          a.emplace_back();
          // Growing the array may move its elements, but those already there are finished and no
          // pointer in `containers` refers to them. Outer containers do not grow while an inner
          // one is open, so the stored pointers stay valid.
          slot = &a.back();
          break;
        }
      } else if (next_key(firsts[n - 1])) {
        std::string key;
        read_string(key);
        expect_colon();
        Object& o = top->as_object();
        // Added without looking for an equal key, which is how repeated keys are all kept in
        // order.
        o.emplace_back(std::move(key), Value());
        slot = &o.back().second;
        break;
      }
      close();
      --n;
    }
  }
}

// finish() is what limits the text to one value: "1 2" reads the 1 and then fails at column 3. The
// document owns copies of its strings, so `text` need not outlive the call.
Value parse(std::string_view text) {
  TextReader r(text);
  Value v = r.read_value();
  r.finish();
  return v;
}

}  // namespace velkor::json
