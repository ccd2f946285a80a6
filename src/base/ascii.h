#pragma once
// ASCII case rules and character classes. Only the letters A–Z and a–z change case; every other byte, UTF-8
// included, is kept. These never depend on the C locale, which the window toolkit may have changed.

#include <cstddef>
#include <string>
#include <string_view>

namespace velkor::base {

constexpr bool ascii_is_upper(char c) noexcept { return c >= 'A' && c <= 'Z'; }
constexpr bool ascii_is_lower(char c) noexcept { return c >= 'a' && c <= 'z'; }
constexpr bool ascii_is_alpha(char c) noexcept { return ascii_is_upper(c) || ascii_is_lower(c); }
constexpr bool ascii_is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool ascii_is_alnum(char c) noexcept { return ascii_is_alpha(c) || ascii_is_digit(c); }

constexpr char ascii_lower(char c) noexcept { return ascii_is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) noexcept { return ascii_is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

/// Equal byte length and equal bytes once ASCII capitals are folded (no other case folding).
constexpr bool ascii_iequals(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace velkor::base
