#pragma once
// The allow-list of download hosts, which guards every download of the program: the Java runtime (each
// redirect hop included) and the updater's installer (each redirect target included).

#include <array>
#include <string_view>

#include "net/url.h"

namespace velkor::net {

/// The 14 hosts, in the order of the refusal message.
inline constexpr std::array<std::string_view, 14> kDownloadHosts = {
    "api.adoptium.net",                      // the public Java runtime API (Eclipse Adoptium assets service)
    "github.com",                            // GitHub's main web host
    "raw.githubusercontent.com",             // GitHub's raw object downloads
    "objects.githubusercontent.com",         // GitHub's release downloads
    "release-assets.githubusercontent.com",  // GitHub's release assets
    "api.velkor.ai",                         // the service of the stable channel (core::kBuiltInApiBaseStable)
    "api-beta.velkor.ai",                    // ... of the beta channel
    "api-dev.velkor.ai",                     // ... of the development channel
    "files.velkor.ai",                       // the maker's first file host
    "downloads.velkor.ai",                   // the maker's second file host
    "storage.googleapis.com",                // a public object-storage bucket host
    "storage.velkor.ai",                     // object storage under the maker's own domain
    "localhost",                             // loopback
    "127.0.0.1",                             // IPv4 loopback
};

/// The address that the public Java runtime API is reached at.
inline constexpr std::string_view kJavaApiBaseUrl = "https://api.adoptium.net";

/// The URL in normal form when its host is on the list (ASCII case ignored, whole-text equality: a
/// subdomain does not pass); any scheme and any port pass, only the host decides. Callers request the
/// returned text. Throws Failure with "URL inválida: {parser text}" or "Host de download não permitido:
/// {host}. Hosts permitidos: {the 14 joined with ", "}".
Url check_download_url(std::string_view url);

}  // namespace velkor::net
