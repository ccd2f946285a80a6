#include "core/runtime_config.h"

#include "base/ascii.h"
#include "base/env_integer.h"
#include "base/failure.h"
#include "base/hex.h"
#include "base/utf8.h"
#include "base/web_url.h"
#include "core/paths.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace velkor::core {

namespace {

std::string_view strip_trailing_slashes(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return text;
}

/// The normal form of a service address trimmed and without trailing slashes, or nothing when it is empty or
/// the check refuses it.
std::optional<std::string> readable_base(std::string_view text) {
  const std::string_view base = strip_trailing_slashes(base::trim_white_space(text));
  if (base.empty()) return std::nullopt;
  try {
    return check_api_base_override(base);
  } catch (const base::Failure&) {
    return std::nullopt;
  }
}

/// A base-address variable in normal form, else the built-in address.
std::string channel_base(const char* variable, std::string_view built_in) {
  if (auto value = platform::env_text(variable)) {
    if (std::optional<std::string> base = readable_base(*value)) return *base;
  }
  return std::string(built_in);
}

/// A GitHub address variable trimmed and without trailing slashes, else the built-in address.
std::string github_base(const char* variable, std::string_view built_in) {
  if (auto value = platform::env_text(variable)) {
    const std::string_view base = strip_trailing_slashes(base::trim_white_space(*value));
    if (!base.empty()) return std::string(base);
  }
  return std::string(built_in);
}

}  // namespace

std::uint64_t read_env_integer(std::string_view name, std::uint64_t default_value) {
  const auto value = platform::env_text(std::string(name).c_str());
  return base::parse_env_integer(value ? std::optional<std::string_view>(*value) : std::nullopt, default_value);
}

std::string normalize_channel(std::string_view text) {
  const std::string lowered = base::ascii_lower(base::trim_white_space(text));
  if (lowered == "dev" || lowered == "beta") return lowered;
  return "stable";
}

records::RuntimeConfigOverrides load_runtime_config_overrides() {
  records::RuntimeConfigOverrides overrides;
  try {
    // A few addresses and words: a file that is no regular one of a bounded size reads as none.
    const std::string text = platform::read_regular_file(runtime_config_path(), std::uint64_t{1} << 20);
    if (!base::is_valid_utf8(text)) return {};
    overrides = records::from_json_text<records::RuntimeConfigOverrides>(text);
  } catch (const base::Failure&) {
    return {};
  }
  if (overrides.channel) overrides.channel = normalize_channel(*overrides.channel);
  if (overrides.apiBaseUrlOverride) {
    const std::string_view trimmed = base::trim_white_space(*overrides.apiBaseUrlOverride);
    if (trimmed.empty()) {
      overrides.apiBaseUrlOverride.reset();
    } else {
      overrides.apiBaseUrlOverride = std::string(trimmed);
    }
  }
  return overrides;
}

void save_runtime_config_overrides(const records::RuntimeConfigOverrides& overrides) {
  const auto path = runtime_config_path();
  platform::create_folders(path.parent_path());
  platform::replace_file(path, records::to_pretty_json(overrides));
}

std::string effective_channel() {
  if (auto stored = load_runtime_config_overrides().channel) return normalize_channel(*stored);
  if (auto variable = platform::env_text("VELKOR_DESKTOP_CHANNEL")) return normalize_channel(*variable);
  return "stable";
}

std::string api_base_url(std::string_view channel) {
  if (auto stored = load_runtime_config_overrides().apiBaseUrlOverride) {
    if (std::optional<std::string> base = readable_base(*stored)) return *base;
  }
  if (channel == "dev") return channel_base("VELKOR_DESKTOP_API_BASE_DEV", kBuiltInApiBaseDev);
  if (channel == "beta") return channel_base("VELKOR_DESKTOP_API_BASE_BETA", kBuiltInApiBaseBeta);
  return channel_base("VELKOR_DESKTOP_API_BASE_STABLE", kBuiltInApiBaseStable);
}

std::string update_feed_url(std::string_view channel) {
  if (auto feed = platform::env_text("VELKOR_DESKTOP_UPDATE_FEED_URL")) {
    const std::string_view trimmed = base::trim_white_space(*feed);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return api_base_url(channel) + "/api/desktop/update/latest?channel=" + std::string(channel);
}

std::string github_api_base_url() { return github_base("VELKOR_GITHUB_API_BASE", kBuiltInGithubApiBase); }

std::string github_web_base_url() { return github_base("VELKOR_GITHUB_WEB_BASE", kBuiltInGithubWebBase); }

records::DesktopRuntimeConfig load_runtime_config() {
  records::DesktopRuntimeConfig config;
  config.channel = effective_channel();
  config.apiBaseUrl = api_base_url(config.channel);
  config.updateFeedUrl = update_feed_url(config.channel);
  config.githubApiBaseUrl = github_api_base_url();
  config.githubWebBaseUrl = github_web_base_url();
  return config;
}

records::DesktopRuntimeConfig runtime_config_get() { return load_runtime_config(); }

records::DesktopRuntimeConfig runtime_config() { return load_runtime_config(); }

namespace {

/// RFC 3986's characters and "\": what every reader takes as it stands. The others (a quote, "^", "|",
/// braces...) are escaped by some readers and not by others, and are not part of an address anyway.
constexpr bool is_address_character(char c) noexcept {
  return base::ascii_is_alnum(c) || std::string_view("-._~:/?#[]@!$&'()*+,;=%\\").find(c) != std::string_view::npos;
}

/// A host name of letters, digits, ".", "-" and "_", none of its labels in Punycode.
bool is_plain_host_name(std::string_view host) noexcept {
  for (const char c : host) {
    if (!base::ascii_is_lower(c) && !base::ascii_is_digit(c) && c != '.' && c != '-' && c != '_') return false;
  }
  return !host.starts_with("xn--") && host.find(".xn--") == std::string_view::npos;
}

/// "/"-separated segments of RFC 3986's path characters, each "%" starting an escape of two hex digits.
bool is_plain_path(std::string_view path) noexcept {
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '%') {
      if (i + 2 >= path.size() || base::hex_digit_value(path[i + 1]) < 0 || base::hex_digit_value(path[i + 2]) < 0) {
        return false;
      }
      i += 2;
    } else if (!base::ascii_is_alnum(c) && std::string_view("-._~!$&'()*+,;=:@/").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

/// The hosts the page's content policy lets plain http reach: this machine.
bool is_loopback_host(std::string_view host) noexcept {
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

}  // namespace

std::string check_api_base_override(std::string_view value) {
  const auto refuse = [] { throw base::Failure(std::string(kInvalidApiBaseText)); };
  if (value.size() > kMaxApiBaseLength) refuse();
  for (const char c : value) {
    if (!is_address_character(c)) refuse();
  }
  const base::WebUrlReading reading = base::read_web_url(value);
  if (reading.outcome != base::WebUrlOutcome::Parsed) refuse();
  const base::WebUrl& url = reading.url;
  if (!url.username.empty() || !url.password.empty() || url.query || url.fragment) refuse();
  if (url.host_kind == base::WebHostKind::Domain && !is_plain_host_name(url.host)) refuse();
  if (!is_plain_path(url.pathname())) refuse();
  // Passwords and tokens go to this address: in the clear only where they stay on this machine.
  if (url.scheme == "http" && !is_loopback_host(url.host)) throw base::Failure(std::string(kPlainHttpApiBaseText));
  return std::string(strip_trailing_slashes(url.href()));
}

records::DesktopRuntimeConfig runtime_config_set(const records::DesktopRuntimeConfigSetPayload& payload) {
  // The override is always taken from the payload: absent or blank clears it. Anything else must be an
  // absolute http or https address of a bounded length, checked before anything is stored.
  std::optional<std::string> api_base;
  if (payload.apiBaseUrlOverride) {
    std::string_view value = base::trim_white_space(*payload.apiBaseUrlOverride);
    while (!value.empty() && value.back() == '/') value.remove_suffix(1);
    if (!value.empty()) api_base = check_api_base_override(value);
  }
  records::RuntimeConfigOverrides overrides = load_runtime_config_overrides();
  if (payload.channel) overrides.channel = normalize_channel(*payload.channel);
  overrides.apiBaseUrlOverride = std::move(api_base);
  save_runtime_config_overrides(overrides);
  return load_runtime_config();
}

}  // namespace velkor::core
