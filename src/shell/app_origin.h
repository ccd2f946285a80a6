#pragma once
// The origins from which the web views serve the program's own page. Only documents of the view's origin
// may call the bridge, and only they (with blank documents and their own blobs) may be navigated to.

#include <string_view>

namespace velkor::shell {

/// WebKit's view serves the page from a scheme of its own.
inline constexpr std::string_view kAppScheme = "velkor-app";
inline constexpr std::string_view kAppOrigin = "velkor-app://localhost";

/// WebView2 serves the page's requests itself under a host of the reserved .localhost domain, which never
/// leaves the machine; the page recognises the host as the program's (ui/src/bridge/detection.ts).
inline constexpr std::string_view kWindowsAppOrigin = "https://velkor.localhost";

/// True for the origin itself and for addresses below it ("<origin>/…"), not for look-alike hosts such as
/// "velkor-app://localhost.example" or "velkor-app://localhost:8080".
constexpr bool is_below_origin(std::string_view uri, std::string_view origin) noexcept {
  return uri == origin || (uri.starts_with(origin) && uri.size() > origin.size() && uri[origin.size()] == '/');
}

constexpr bool is_app_uri(std::string_view uri) noexcept { return is_below_origin(uri, kAppOrigin); }

}  // namespace velkor::shell
