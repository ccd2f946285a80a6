#include "core/callback.h"

#include <array>
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "core/events.h"
#include "records/json.h"

namespace velkor::core {

namespace {

constexpr std::array<std::string_view, 5> kCallbackNames = {"code", "error", "state", "handoff", "desktop_handoff"};

std::string_view without_leading_slashes(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return path;
}

/// True when a query pair has one of the callback names and a non-blank value. The pairs are read as a form:
/// "+" is a space and "%XX" a byte (the parser has already refused a malformed escape).
bool has_callback_pair(const boost::urls::url_view& url) {
  for (const boost::urls::param& pair : url.params()) {
    for (std::string_view wanted : kCallbackNames) {
      if (pair.key == wanted && !base::trim_white_space(pair.value).empty()) return true;
    }
  }
  return false;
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
  const std::string_view trimmed = base::trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  auto parsed = boost::urls::parse_uri(boost::core::string_view(trimmed.data(), trimmed.size()));
  if (!parsed) return std::nullopt;
  const boost::urls::url_view& url = *parsed;
  if (!base::ascii_iequals(std::string_view(url.scheme()), "velkor")) return std::nullopt;

  // Paths and hosts are compared as written: percent escapes are not decoded.
  const std::string_view host = url.has_authority() ? std::string_view(url.encoded_host()) : std::string_view();
  const std::string_view path = without_leading_slashes(std::string_view(url.encoded_path()));
  const bool address_ok = host.empty() ? base::ascii_iequals(path, "auth/callback")
                                       : base::ascii_iequals(host, "auth") && base::ascii_iequals(path, "callback");
  if (!address_ok) return std::nullopt;
  if (!url.has_query() || !has_callback_pair(url)) return std::nullopt;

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
    throw base::Failure("Falha ao ler callback OAuth pendente.");
  }
}

}  // namespace velkor::core
