// Body of auth_open_external: hands an address to the system's default handler, but only addresses that
// cannot start a program: web, mail and telephone addresses, and local folders or files that are not
// programs. The address may come from a remote answer, so anything else is refused.

#include <string>

#include "core/commands.h"
#include "core/services.h"
#include "platform/utf8.h"

namespace velkor::core {

namespace {

constexpr std::string_view kNotAllowed = "Falha ao abrir navegador: endereço não permitido.";

/// The scheme in small letters; empty when the text does not start with one.
std::string scheme_of(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    char c = text[i];
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!(alpha || (i > 0 && other))) return {};
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    scheme.push_back(c);
  }
  return scheme;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size() || hex_value(text[i + 1]) < 0 || hex_value(text[i + 2]) < 0) return std::nullopt;
    out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
    i += 2;
  }
  if (out.find('\0') != std::string::npos) return std::nullopt;
  return out;
}

/// The local path of a file address ("file:///p", "file://localhost/p", "file:/p"). The page writes
/// these addresses without percent-encoding, so the text is taken as it stands, and decoded only when
/// the undecoded path does not exist.
std::optional<std::filesystem::path> local_path_of(std::string_view address) {
  std::string_view rest = address.substr(address.find(':') + 1);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !platform::equals_ignoring_ascii_case(host, "localhost")) return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest.front() != '/' || rest.find('\0') != std::string_view::npos) return std::nullopt;
#ifdef _WIN32
  // "/C:/logs/run.log" names the drive path "C:/logs/run.log".
  if (rest.size() >= 3 && rest[2] == ':') rest.remove_prefix(1);
#endif
  std::filesystem::path raw{std::string(rest)};
  std::error_code ec;
  if (std::filesystem::exists(raw, ec)) return raw;
  if (auto decoded = percent_decoded(rest)) return std::filesystem::path(*decoded);
  return raw;
}

}  // namespace

bool auth_open_external(const std::string& url) {
  const std::string address(platform::trim_white_space(url));
  if (address.empty()) return false;
  const std::string scheme = scheme_of(address);
  std::shared_ptr<platform::Opener> opener;
  try {
    if (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel") {
      opener = current_opener();
      opener->open_uri(address);
      return true;
    }
    if (scheme == "file") {
      const auto path = local_path_of(address);
      if (path && platform::may_open_local_path(*path)) {
        opener = current_opener();
        opener->open_path(*path);
        return true;
      }
    }
  } catch (const Failure& error) {
    throw Failure(std::string("Falha ao abrir navegador: ") + error.what());
  }
  throw Failure(std::string(kNotAllowed));
}

}  // namespace velkor::core
