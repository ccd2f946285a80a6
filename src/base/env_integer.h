#pragma once
// The reading of a number that a setting in the environment holds. Pure: the caller reads the variable.

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "base/ascii.h"
#include "base/utf8.h"

namespace velkor::base {

/// `text` read as an unsigned decimal number (white space trimmed, one optional leading "+"); `default_value`
/// when there is no text, it is not such a number, it does not fit in 64 bits, or it is 0.
constexpr std::uint64_t parse_env_integer(std::optional<std::string_view> text, std::uint64_t default_value) noexcept {
  if (!text) return default_value;
  std::string_view digits = trim_white_space(*text);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return default_value;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t result = 0;
  for (char c : digits) {
    if (!ascii_is_digit(c)) return default_value;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (result > (kMax - digit) / 10) return default_value;
    result = result * 10 + digit;
  }
  return result == 0 ? default_value : result;
}

}  // namespace velkor::base
