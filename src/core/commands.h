#pragma once
// The bodies of the core's native commands. Each takes its arguments already read and returns the answer
// value, or throws Failure with the exact text the page receives.

#include <optional>
#include <string>

#include "core/auth_state.h"
#include "core/window_port.h"
#include "records/json.h"
#include "records/records.h"

namespace velkor::core {

// State store: one file per key in the data folder's state folder.
std::optional<std::string> state_store_read(const std::string& key);  // nullopt: nothing stored
bool state_store_write(const records::DesktopStateStoreWritePayload& payload);
bool state_store_clear(const std::string& key);  // true also when nothing was stored

// Runtime configuration (runtime_config is the same body as runtime_config_get).
records::DesktopRuntimeConfig runtime_config_get();
records::DesktopRuntimeConfig runtime_config();
records::DesktopRuntimeConfig runtime_config_set(const records::DesktopRuntimeConfigSetPayload& payload);

/// {"localBuild":true,"platform":<base::kPlatformName>,"updater":true}, keys in sorted order.
json::Value get_capabilities();

// The protected session.
bool auth_secure_set_session(const records::DesktopSecureSessionState& payload);
std::optional<records::DesktopSecureSessionState> auth_secure_get_session();
bool auth_secure_clear_session();

// The protected GitHub access token.
bool auth_secure_set_github_token(const std::string& token);
std::optional<std::string> auth_secure_get_github_token();
bool auth_secure_clear_github_token();

/// Opens the trimmed address with the opener of core/services.h; false when it is blank.
bool auth_open_external(const std::string& url);

/// Takes the held sign-in callback URL (nullopt when none). Fails when the slot is damaged.
std::optional<std::string> auth_consume_pending_oauth_callback(AuthState& state);

}  // namespace velkor::core
