#include "shell/deep_link.h"

namespace velkor::shell {
namespace {

constexpr bool is_alpha(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr char lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool is_deep_link(std::string_view text, const std::vector<std::string>& schemes) noexcept {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(text[0])) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = text[i];
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  for (const auto& scheme : schemes) {
    if (scheme.size() != colon) continue;
    bool same = true;
    for (std::size_t i = 0; i < colon && same; ++i) same = lower(text[i]) == lower(scheme[i]);
    if (same) return true;
  }
  return false;
}

std::vector<std::string> deep_links_in(const std::vector<std::string>& args, const std::vector<std::string>& schemes) {
  std::vector<std::string> links;
  for (const auto& arg : args) {
    if (is_deep_link(arg, schemes)) links.push_back(arg);
  }
  return links;
}

}  // namespace velkor::shell
