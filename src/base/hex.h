#pragma once
// Hexadecimal digits, both ways: the value of a digit, and the digits of a value or of bytes. Encoding is
// lower-case, the form digests, identifiers and escapes are written in; percent-encoding has its own upper-case
// digit.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/ascii.h"

namespace velkor::base {

/// The value of a hexadecimal digit (either case), or -1 for any other character.
constexpr int hex_digit_value(char c) noexcept {
  if (ascii_is_digit(c)) return c - '0';
  const char lower = ascii_lower(c);
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

/// The lower-case digit of the low four bits of `value`.
constexpr char hex_digit(unsigned value) noexcept { return "0123456789abcdef"[value & 0x0F]; }

/// The upper-case digit of the low four bits of `value` (as RFC 3986 percent-encoding writes it).
constexpr char hex_digit_upper(unsigned value) noexcept { return "0123456789ABCDEF"[value & 0x0F]; }

/// Appends the two lower-case digits of `byte`, the high four bits first.
constexpr void append_hex(std::string& out, unsigned char byte) {
  out.push_back(hex_digit(byte >> 4));
  out.push_back(hex_digit(byte));
}

/// `bytes` in lower-case hexadecimal, two digits a byte.
constexpr std::string hex_encode(std::span<const unsigned char> bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const unsigned char byte : bytes) append_hex(out, byte);
  return out;
}

/// The bytes of `bytes` in lower-case hexadecimal, two digits a byte.
constexpr std::string hex_encode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char byte : bytes) append_hex(out, static_cast<unsigned char>(byte));
  return out;
}

}  // namespace velkor::base
