#pragma once
// The scripts the shell injects into the top frame of the program's own page.

#include <string>
#include <string_view>

namespace velkor::shell {

/// The name of the isolated script world that alone can post to the shell's message handler.
inline constexpr std::string_view kBridgeWorld = "velkor-bridge";
/// The message handler's name in that world.
inline constexpr std::string_view kBridgeHandler = "velkor";

/// Runs in the page's own world: window.__VELKOR_IPC__, window.__VELKOR_SHELL__ (carrying the program's
/// `version`) and drag regions, with native alert/confirm and new-window links when asked. Talks to the isolated world
/// through DOM events on `document`.
std::string page_bridge_script(std::string_view version, bool native_dialogs, bool external_links);

/// Runs in the isolated world: relays the page's requests to the message handler and defines
/// `__velkorDeliver(message)`, through which the shell hands messages to the page.
std::string_view relay_script();

}  // namespace velkor::shell
