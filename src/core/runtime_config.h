#pragma once
// The runtime configuration: release channel, service base address and update feed address, resolved on
// every use from the stored overrides (config/runtime-config.json) and the environment.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/app_records.h"

namespace velkor::core {

/// The built-in base addresses of the service, one per channel (deployment values).
inline constexpr std::string_view kBuiltInApiBaseStable = "https://api.velkor.ai";
inline constexpr std::string_view kBuiltInApiBaseBeta = "https://api-beta.velkor.ai";
inline constexpr std::string_view kBuiltInApiBaseDev = "https://api-dev.velkor.ai";

/// GitHub's REST API and web site, unless VELKOR_GITHUB_API_BASE / VELKOR_GITHUB_WEB_BASE name others.
inline constexpr std::string_view kBuiltInGithubApiBase = "https://api.github.com";
inline constexpr std::string_view kBuiltInGithubWebBase = "https://github.com";

/// The variable read as an unsigned decimal number (trimmed, one optional leading "+"); `default_value`
/// when it is absent, not UTF-8, not such a number, too large, or 0.
std::uint64_t read_env_integer(std::string_view name, std::uint64_t default_value);

/// Trimmed and ASCII lower-cased; "dev" and "beta" stay, anything else is "stable".
std::string normalize_channel(std::string_view text);

std::string effective_channel();
/// The service address of the channel in normal form (check_api_base_override): the stored override, else
/// the channel's variable, else the built-in address. A stored override or a variable that the check refuses
/// counts as not set, so the page is never handed an address that it would read otherwise.
std::string api_base_url(std::string_view channel);
std::string update_feed_url(std::string_view channel);

/// The stored overrides; both absent when the file is missing or unreadable in any way.
records::RuntimeConfigOverrides load_runtime_config_overrides();

/// The GitHub addresses: the variable trimmed and without trailing slashes, else the built-in address.
std::string github_api_base_url();
std::string github_web_base_url();
/// Writes the overrides as pretty JSON. Throws Failure with the file system's or the writer's text.
void save_runtime_config_overrides(const records::RuntimeConfigOverrides& overrides);

records::DesktopRuntimeConfig load_runtime_config();

// The commands' bodies (runtime_config is the same body as runtime_config_get).
records::DesktopRuntimeConfig runtime_config_get();
records::DesktopRuntimeConfig runtime_config();
/// The longest service address that is read.
inline constexpr std::size_t kMaxApiBaseLength = 2048;
/// The refusal of an address that is not an absolute http or https address the page reads as this side does.
inline constexpr std::string_view kInvalidApiBaseText =
    "API Base Override inválido: informe um endereço completo começando com http:// ou https://.";

/// The refusal of a plain http address whose host is not this machine.
inline constexpr std::string_view kPlainHttpApiBaseText =
    "API Base Override inválido: http sem criptografia só é aceito neste computador (localhost); use https://.";

/// Reads a service address as the page reads it (the URL Standard, which fetch and `new URL` follow) and
/// answers its normal form: the serialization without trailing slashes, which every reader takes alike. Throws
/// Failure (kInvalidApiBaseText) unless `value` is at most kMaxApiBaseLength bytes of RFC 3986's characters
/// or "\", parses as http or https, carries no user name, password, query or fragment, names its host
/// by an IP address or a plain ASCII name (letters, digits, ".", "-", "_"; no Punycode label), and has a
/// path of RFC 3986's path characters. Throws Failure (kPlainHttpApiBaseText) for plain http to a host other
/// than the three the page's content policy lets plain http reach: localhost, 127.0.0.1 and [::1].
std::string check_api_base_override(std::string_view value);

/// Normalises the channel, trims the service address override of blanks and trailing slashes (absent or
/// blank clears it), checks it, stores its normal form with the channel and answers the configuration that
/// results. A refused address stores nothing.
records::DesktopRuntimeConfig runtime_config_set(const records::DesktopRuntimeConfigSetPayload& payload);

}  // namespace velkor::core
