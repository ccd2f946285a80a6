#include "records/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "records/utf8.h"

namespace velkor::json {

void append_escaped_string(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  const char* p = s.data();
  const char* end = p + s.size();
  const char* run = p;
  out.push_back('"');
  while (p < end) {
    while (end - p >= 8 && !utf8::word_needs_care(p)) p += 8;
    if (p == end) break;
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0x80) {
      const base::Utf8Sequence seq = base::decode_utf8(p, end);
      if (seq.well_formed) {
        p += seq.length;
      } else {
        out.append(run, static_cast<std::size_t>(p - run));
        out.append("\xEF\xBF\xBD", 3);
        p += seq.length;
        run = p;
      }
      continue;
    }
    if (c >= 0x20 && c != '"' && c != '\\') {
      ++p;
      continue;
    }
    out.append(run, static_cast<std::size_t>(p - run));
    switch (c) {
      case '"':
        out.append("\\\"", 2);
        break;
      case '\\':
        out.append("\\\\", 2);
        break;
      case '\b':
        out.append("\\b", 2);
        break;
      case '\t':
        out.append("\\t", 2);
        break;
      case '\n':
        out.append("\\n", 2);
        break;
      case '\f':
        out.append("\\f", 2);
        break;
      case '\r':
        out.append("\\r", 2);
        break;
      default: {
        const char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
        out.append(esc, 6);
      }
    }
    ++p;
    run = p;
  }
  out.append(run, static_cast<std::size_t>(p - run));
  out.push_back('"');
}

void append_int(std::string& out, std::int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

void append_uint(std::string& out, std::uint64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

void append_double(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out.append("null", 4);
    return;
  }
  // Shortest round-trip digits and the decimal exponent, re-laid out.
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  const char* p = buf;
  const char* end = r.ptr;
  if (*p == '-') {
    out.push_back('-');
    ++p;
  }
  char digits[24];
  int nd = 0;
  while (p < end && *p != 'e') {
    if (*p != '.') digits[nd++] = *p;
    ++p;
  }
  ++p;  // 'e'
  const bool exp_negative = *p == '-';
  ++p;
  int e = 0;
  while (p < end) e = e * 10 + (*p++ - '0');
  if (exp_negative) e = -e;

  if (e >= -5 && e <= 15) {
    if (e >= 0) {
      const int int_digits = e + 1;
      if (nd <= int_digits) {
        out.append(digits, static_cast<std::size_t>(nd));
        out.append(static_cast<std::size_t>(int_digits - nd), '0');
        out.append(".0", 2);
      } else {
        out.append(digits, static_cast<std::size_t>(int_digits));
        out.push_back('.');
        out.append(digits + int_digits, static_cast<std::size_t>(nd - int_digits));
      }
    } else {
      out.append("0.", 2);
      out.append(static_cast<std::size_t>(-e - 1), '0');
      out.append(digits, static_cast<std::size_t>(nd));
    }
    return;
  }
  out.push_back(digits[0]);
  if (nd > 1) {
    out.push_back('.');
    out.append(digits + 1, static_cast<std::size_t>(nd - 1));
  }
  out.push_back('e');
  out.push_back(e < 0 ? '-' : '+');
  append_int(out, e < 0 ? -e : e);
}

}  // namespace velkor::json
