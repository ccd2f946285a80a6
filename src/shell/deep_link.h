#pragma once
// Recognising deep-link URLs of the program's schemes among command-line arguments.

#include <string>
#include <string_view>
#include <vector>

namespace velkor::shell {

/// True when `text` starts with a URL scheme (ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":") that equals
/// one of `schemes`, ASCII case ignored.
bool is_deep_link(std::string_view text, const std::vector<std::string>& schemes) noexcept;

/// The arguments that are deep links, in order.
std::vector<std::string> deep_links_in(const std::vector<std::string>& args, const std::vector<std::string>& schemes);

}  // namespace velkor::shell
