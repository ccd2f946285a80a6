// Body of auth_open_external: hands an address to the system's default handler, but only addresses that
// cannot start a program or give local files away: web and telephone addresses, mail addresses without a
// field that attaches files, and the program's own logs (files ending in ".log" inside the data folder, which
// the page opens after a build or a test-client run). The address may come from a remote answer, so anything
// else is refused.

#include "core/open_external.h"

#include <filesystem>
#include <optional>
#include <string>

#include <boost/url/pct_string_view.hpp>

#include "base/ascii.h"
#include "base/external_links.h"
#include "base/utf8.h"
#include "core/paths.h"
#include "core/services.h"

namespace velkor::core {

namespace {

constexpr std::string_view kNotAllowed = "Falha ao abrir navegador: endereço não permitido.";

/// The scheme in small letters; empty when the text does not start with one.
std::string scheme_of(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = text[i];
    const bool other = base::ascii_is_digit(c) || c == '+' || c == '-' || c == '.';
    if (!(base::ascii_is_alpha(c) || (i > 0 && other))) return {};
    scheme.push_back(base::ascii_lower(c));
  }
  return scheme;
}

/// The text with its "%XX" escapes decoded; nullopt when an escape is malformed or a NUL byte results.
std::optional<std::string> percent_decoded(std::string_view text) {
  const auto escaped = boost::urls::make_pct_string_view(boost::core::string_view(text.data(), text.size()));
  if (!escaped) return std::nullopt;
  std::string out = escaped->decode();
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
    if (!host.empty() && !base::ascii_iequals(host, "localhost")) return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest.front() != '/' || rest.find('\0') != std::string_view::npos) return std::nullopt;
  rest = platform::local_path_of_file_uri_path(rest);
  std::filesystem::path raw{std::string(rest)};
  std::error_code ec;
  if (std::filesystem::exists(raw, ec)) return raw;
  if (auto decoded = percent_decoded(rest)) return std::filesystem::path(*decoded);
  return raw;
}

/// True when `inner` lies inside `outer`, both resolved paths.
bool is_inside(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  auto o = outer.begin();
  auto i = inner.begin();
  for (; o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // the empty last element of a path that ends in a separator
    if (i == inner.end() || *i != *o) return false;
  }
  return i != inner.end();
}

/// The resolved path of a log of the program: an existing regular file whose resolved path ends in ".log"
/// (any letter case) and lies inside the resolved data folder, so that neither a link nor ".." leads out of
/// it; nullopt for anything else.
std::optional<std::filesystem::path> program_log(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::path resolved = std::filesystem::canonical(path, ec);
  if (ec) return std::nullopt;
  const std::filesystem::path data = std::filesystem::canonical(app_data_dir(), ec);
  if (ec || !is_inside(resolved, data)) return std::nullopt;
  if (!base::ascii_iequals(resolved.extension().string(), ".log")) return std::nullopt;
  if (!std::filesystem::is_regular_file(resolved, ec)) return std::nullopt;
  if (!platform::may_open_local_path(resolved)) return std::nullopt;
  return resolved;
}

}  // namespace

bool auth_open_external(const std::string& url) {
  const std::string address(base::trim_white_space(url));
  if (address.empty()) return false;
  const std::string scheme = scheme_of(address);
  std::shared_ptr<platform::Opener> opener;
  try {
    if (base::is_external_link_scheme(scheme) && !base::mailto_names_attachment(address)) {
      opener = current_opener();
      opener->open_uri(address);
      return true;
    }
    if (scheme == "file") {
      const auto path = local_path_of(address);
      if (const auto log = path ? program_log(*path) : std::nullopt) {
        opener = current_opener();
        opener->open_path(*log);
        return true;
      }
    }
  } catch (const base::Failure& error) {
    throw base::Failure(std::string("Falha ao abrir navegador: ") + error.what());
  }
  throw base::Failure(std::string(kNotAllowed));
}

}  // namespace velkor::core
