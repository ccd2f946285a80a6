// Bodies of the runtime-configuration and capabilities commands.

#include "base/build_info.h"
#include "base/utf8.h"
#include "core/commands.h"
#include "core/runtime_config.h"

namespace velkor::core {

records::DesktopRuntimeConfig runtime_config_get() { return load_runtime_config(); }

records::DesktopRuntimeConfig runtime_config() { return load_runtime_config(); }

records::DesktopRuntimeConfig runtime_config_set(const records::DesktopRuntimeConfigSetPayload& payload) {
  // Starting from the saved overrides keeps the stored channel when the payload names none.
  records::RuntimeConfigOverrides overrides = load_runtime_config_overrides();
  if (payload.channel) overrides.channel = normalize_channel(*payload.channel);
  // The override is always taken from the payload: absent or blank clears it.
  overrides.apiBaseUrlOverride.reset();
  if (payload.apiBaseUrlOverride) {
    // White space goes first, so that slashes before trailing blanks are still found: " host/api//
    // " is stored as "host/api", while "/" ends up empty and leaves the override cleared.
    std::string_view value = base::trim_white_space(*payload.apiBaseUrlOverride);
    while (!value.empty() && value.back() == '/') value.remove_suffix(1);
    if (!value.empty()) overrides.apiBaseUrlOverride = std::string(value);
  }
  save_runtime_config_overrides(overrides);
  // Loaded again after the save, so the answer comes from the same loader as runtime_config_get
  // and not from the payload.
  return load_runtime_config();
}

json::Value get_capabilities() {
  records::DesktopCapabilities capabilities;
  capabilities.platform = std::string(base::kPlatformName);
  return records::to_json_value(capabilities);
}

}  // namespace velkor::core
