#pragma once
// The origin from which the window serves the program's own page. Only documents of this origin may call
// the bridge, and only they (with blank documents and their own blobs) may be navigated to.

#include <string_view>

namespace velkor::shell {

inline constexpr std::string_view kAppScheme = "velkor-app";
inline constexpr std::string_view kAppOrigin = "velkor-app://localhost";

/// True for the origin itself and for addresses below it ("velkor-app://localhost/…"), not for look-alike
/// hosts such as "velkor-app://localhost.example".
constexpr bool is_app_uri(std::string_view uri) noexcept {
  return uri == kAppOrigin ||
         (uri.starts_with(kAppOrigin) && uri.size() > kAppOrigin.size() && uri[kAppOrigin.size()] == '/');
}

}  // namespace velkor::shell
