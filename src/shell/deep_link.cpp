#include "shell/deep_link.h"

#include "base/ascii.h"

namespace velkor::shell {

bool is_deep_link(std::string_view text, const std::vector<std::string>& schemes) noexcept {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !base::ascii_is_alpha(text[0])) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = text[i];
    if (!base::ascii_is_alnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  const std::string_view scheme_text = text.substr(0, colon);
  for (const auto& scheme : schemes) {
    if (base::ascii_iequals(scheme_text, scheme)) return true;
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
