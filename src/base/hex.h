#pragma once
// Hexadecimal digits.

#include "base/ascii.h"

namespace velkor::base {

/// The value of a hexadecimal digit (either case), or -1 for any other character.
constexpr int hex_digit_value(char c) noexcept {
  if (ascii_is_digit(c)) return c - '0';
  const char lower = ascii_lower(c);
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

}  // namespace velkor::base
