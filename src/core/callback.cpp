#include "core/callback.h"

#include <array>
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "core/commands.h"
#include "core/events.h"
#include "platform/utf8.h"
#include "records/json.h"

namespace velkor::core {

namespace {

constexpr std::array<std::string_view, 5> kCallbackNames = {"code", "error", "state", "handoff", "desktop_handoff"};

std::string_view without_leading_slashes(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return path;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// A form-encoded component: "+" is a space, "%XX" a byte; a malformed escape is kept as it stands.
std::string form_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool has_callback_pair(std::string_view query) {
  while (true) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t eq = pair.find('=');
    const std::string name = form_decode(pair.substr(0, eq));
    const std::string value = eq == std::string_view::npos ? std::string() : form_decode(pair.substr(eq + 1));
    for (std::string_view wanted : kCallbackNames) {
      if (name == wanted && !platform::trim_white_space(value).empty()) return true;
    }
    if (amp == std::string_view::npos) return false;
    query.remove_prefix(amp + 1);
  }
}

}  // namespace

std::optional<std::string> normalize_url(std::string_view text) {
  auto parsed = boost::urls::parse_uri(boost::core::string_view(text.data(), text.size()));
  if (!parsed) return std::nullopt;
  boost::urls::url url(*parsed);
  url.normalize_scheme();
  return std::string(url.buffer());
}

std::optional<std::string> accept_oauth_callback(std::string_view text) {
  const std::string_view trimmed = platform::trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  auto parsed = boost::urls::parse_uri(boost::core::string_view(trimmed.data(), trimmed.size()));
  if (!parsed) return std::nullopt;
  const boost::urls::url_view& url = *parsed;
  if (!platform::equals_ignoring_ascii_case(std::string_view(url.scheme()), "velkor")) return std::nullopt;

  // Paths and hosts are compared as written: percent escapes are not decoded.
  const std::string_view host = url.has_authority() ? std::string_view(url.encoded_host()) : std::string_view();
  const std::string_view path = without_leading_slashes(std::string_view(url.encoded_path()));
  const bool address_ok = host.empty() ? platform::equals_ignoring_ascii_case(path, "auth/callback")
                                       : platform::equals_ignoring_ascii_case(host, "auth") &&
                                             platform::equals_ignoring_ascii_case(path, "callback");
  if (!address_ok) return std::nullopt;
  if (!url.has_query() || !has_callback_pair(std::string_view(url.encoded_query()))) return std::nullopt;

  boost::urls::url normalized(url);
  normalized.normalize_scheme();
  return std::string(normalized.buffer());
}

void handle_deep_link_url(core::AppHandle& app, AuthState& state, std::string_view text) noexcept {
  try {
    std::optional<std::string> url = accept_oauth_callback(text);
    if (!url) return;
    state.pending_oauth_callback.store(*url);  // a damaged slot keeps what it has; the page is told anyway
    app.emit(events::kOAuthCallback, json::to_compact(json::Value(*url)));
  } catch (...) {
    // Never fails: a callback that cannot be handled is dropped like any other unsendable event.
  }
}

std::optional<std::string> auth_consume_pending_oauth_callback(AuthState& state) {
  try {
    return state.pending_oauth_callback.take();
  } catch (const std::runtime_error&) {
    throw Failure("Falha ao ler callback OAuth pendente.");
  }
}

}  // namespace velkor::core
