#include "core/runtime_config.h"

#include "base/ascii.h"
#include "base/env_integer.h"
#include "base/failure.h"
#include "base/utf8.h"
#include "core/paths.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace velkor::core {

namespace {

std::string_view strip_trailing_slashes(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return text;
}

/// A base-address variable trimmed and without trailing slashes, else the built-in address.
std::string channel_base(const char* variable, std::string_view built_in) {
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
    return std::string(strip_trailing_slashes(*stored));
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

std::string github_api_base_url() { return channel_base("VELKOR_GITHUB_API_BASE", kBuiltInGithubApiBase); }

std::string github_web_base_url() { return channel_base("VELKOR_GITHUB_WEB_BASE", kBuiltInGithubWebBase); }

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

/// This machine by name or address: "localhost" and its subdomains, 127.0.0.0/8 written as four decimal
/// parts, and [::1]. `host` is in lower case.
bool is_loopback_host(std::string_view host) {
  if (host == "localhost" || host.ends_with(".localhost") || host == "[::1]") return true;
  if (!host.starts_with("127.")) return false;
  int parts = 2;  // "127" and the one after it
  int digits = 0;
  for (const char c : host.substr(4)) {
    if (c == '.') {
      if (digits == 0) return false;
      ++parts;
      digits = 0;
    } else if (c >= '0' && c <= '9' && digits < 3) {
      ++digits;
    } else {
      return false;
    }
  }
  return parts == 4 && digits > 0;
}

}  // namespace

void check_api_base_override(std::string_view value) {
  const auto refuse = [] { throw base::Failure(std::string(kInvalidApiBaseText)); };
  if (value.size() > kMaxApiBaseLength) refuse();
  for (const char c : value) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) refuse();
  }
  const std::string lowered = base::ascii_lower(value);
  const std::size_t scheme = lowered.starts_with("https://") ? 8 : lowered.starts_with("http://") ? 7 : 0;
  if (scheme == 0) refuse();
  // The authority runs to the first "/", "?" or "#"; without its user part and port it must name a host.
  std::string_view authority = value.substr(scheme, value.find_first_of("/?#", scheme) - scheme);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  const std::size_t colon = authority.starts_with('[') ? authority.find("]:") : authority.rfind(':');
  const std::string_view host =
      colon == std::string_view::npos ? authority : authority.substr(0, colon + (authority.starts_with('[') ? 1 : 0));
  if (host.empty() || host == "[]") refuse();
  // Passwords and tokens go to this address: in the clear only where they stay on this machine.
  if (scheme == 7 && !is_loopback_host(base::ascii_lower(host)))
    throw base::Failure(std::string(kPlainHttpApiBaseText));
}

records::DesktopRuntimeConfig runtime_config_set(const records::DesktopRuntimeConfigSetPayload& payload) {
  // The override is always taken from the payload: absent or blank clears it. Anything else must be an
  // absolute http or https address of a bounded length, checked before anything is stored.
  std::optional<std::string> api_base;
  if (payload.apiBaseUrlOverride) {
    std::string_view value = base::trim_white_space(*payload.apiBaseUrlOverride);
    while (!value.empty() && value.back() == '/') value.remove_suffix(1);
    if (!value.empty()) {
      check_api_base_override(value);
      api_base = std::string(value);
    }
  }
  records::RuntimeConfigOverrides overrides = load_runtime_config_overrides();
  if (payload.channel) overrides.channel = normalize_channel(*payload.channel);
  overrides.apiBaseUrlOverride = std::move(api_base);
  save_runtime_config_overrides(overrides);
  return load_runtime_config();
}

}  // namespace velkor::core
