#pragma once
// Sign-in callbacks that reach the program as links of its own scheme "velkor".

#include <optional>
#include <string>
#include <string_view>

#include "core/auth_state.h"
#include "core/window_port.h"

namespace velkor::core {

/// The URL's normalised text form (scheme in small letters); nullopt when the text is not an absolute URL.
std::optional<std::string> normalize_url(std::string_view text);

/// The normalised URL when the text, trimmed, is a sign-in callback: scheme "velkor"; host "auth" and
/// path "callback", or no host and path "auth/callback" (leading slashes ignored, ASCII case ignored);
/// and a query pair named code, error, state, handoff or desktop_handoff with a non-blank value.
std::optional<std::string> accept_oauth_callback(std::string_view text);

/// Stores an accepted callback in the pending slot (unless the slot is damaged) and sends
/// "velkor://oauth-callback" with the URL as a JSON string. Anything else is ignored. Never throws.
void handle_deep_link_url(core::AppHandle& app, AuthState& state, std::string_view text) noexcept;

/// Takes the held sign-in callback URL (nullopt when none). Throws Failure when the slot is damaged.
std::optional<std::string> auth_consume_pending_oauth_callback(AuthState& state);

}  // namespace velkor::core
