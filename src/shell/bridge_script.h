#pragma once
// The scripts the shell injects into the top frame of the program's own page.

#include <string>
#include <string_view>

namespace velkor::shell {

/// The name of the isolated script world that alone can post to the shell's message handler.
inline constexpr std::string_view kBridgeWorld = "velkor-bridge";
/// The message handler's name in that world.
inline constexpr std::string_view kBridgeHandler = "velkor";

/// The user messages between the shell and its web-process extension: a request's text from the page (its
/// bytes as the parameter), a message for the page (likewise), and the extension's word that a new page has
/// the channel.
inline constexpr std::string_view kRequestMessage = "velkor-request";
inline constexpr std::string_view kDeliverMessage = "velkor-deliver";
inline constexpr std::string_view kReadyMessage = "velkor-ready";

/// Runs in the page's own world: window.__VELKOR_IPC__, window.__VELKOR_SHELL__ (carrying the program's
/// `version`, its `dataFolder`, null when empty, and `pageRestarted`, true when the page is started again
/// because the process that ran it ended) and drag regions, with native alert/confirm and new-window links
/// when asked. Talks to the isolated world through DOM events on `document`.
std::string page_bridge_script(std::string_view version, std::string_view data_folder, bool native_dialogs,
                               bool external_links, bool page_restarted = false);

/// WebKit's relay, in the isolated world: relays the page's requests to the shell (through the web-process
/// extension's `__velkorSend` where the world has it, else the message handler; a large request in pieces
/// through its `__velkorBegin`, `__velkorPiece` and `__velkorEnd`, which the page otherwise sends whole) and
/// defines `__velkorDeliver(message)`, through which the shell hands messages to the page.
std::string_view relay_script();

/// WebView2's relay, injected before the page script: the page's requests go whole, each one text, to
/// `window.chrome.webview.postMessage` (read natively as the message's string), and each text the shell
/// posts as a string (its `message` events) reaches the page as it came.
std::string_view webview2_relay_script();

}  // namespace velkor::shell
