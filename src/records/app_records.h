#pragma once
// Records of the application core: state store, runtime configuration, session, capabilities.

#include <optional>
#include <string>

#include "records/codec.h"

namespace velkor::records {

struct DesktopStateStoreWritePayload {
  std::string key;
  std::string value;
  bool operator==(const DesktopStateStoreWritePayload&) const = default;
};

struct DesktopRuntimeConfigSetPayload {
  std::optional<std::string> channel;
  std::optional<std::string> apiBaseUrlOverride;
  bool operator==(const DesktopRuntimeConfigSetPayload&) const = default;
};

// config/runtime-config.json
struct RuntimeConfigOverrides {
  std::optional<std::string> channel;
  std::optional<std::string> apiBaseUrlOverride;
  bool operator==(const RuntimeConfigOverrides&) const = default;
};

struct DesktopRuntimeConfig {
  std::string channel;
  std::string apiBaseUrl;
  std::string updateFeedUrl;
  // The GitHub REST API and the site whose repository addresses the page reads.
  std::string githubApiBaseUrl;
  std::string githubWebBaseUrl;
  bool operator==(const DesktopRuntimeConfig&) const = default;
};

struct DesktopSecureSessionState {
  std::string accessToken;
  std::string refreshToken;
  std::optional<std::string> userJson;  // JSON text kept as a string
  bool operator==(const DesktopSecureSessionState&) const = default;
};

// Free-form answer of get_capabilities; written with its keys in byte order.
struct DesktopCapabilities {
  bool localBuild = true;
  std::string platform = "windows";
  bool updater = true;
  bool operator==(const DesktopCapabilities&) const = default;
};

VELKOR_RECORD(DesktopStateStoreWritePayload, VELKOR_FIELD(key), VELKOR_FIELD(value))
VELKOR_RECORD(DesktopRuntimeConfigSetPayload, VELKOR_FIELD(channel), VELKOR_FIELD(apiBaseUrlOverride))
VELKOR_RECORD(RuntimeConfigOverrides, VELKOR_FIELD(channel), VELKOR_FIELD(apiBaseUrlOverride))
VELKOR_RECORD(DesktopRuntimeConfig, VELKOR_FIELD(channel), VELKOR_FIELD(apiBaseUrl), VELKOR_FIELD(updateFeedUrl),
              VELKOR_FIELD(githubApiBaseUrl), VELKOR_FIELD(githubWebBaseUrl))
VELKOR_RECORD(DesktopSecureSessionState, VELKOR_FIELD(accessToken), VELKOR_FIELD(refreshToken), VELKOR_FIELD(userJson))
VELKOR_FREE_FORM(DesktopCapabilities, VELKOR_FIELD(localBuild), VELKOR_FIELD(platform), VELKOR_FIELD(updater))

}  // namespace velkor::records
