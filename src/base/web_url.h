#pragma once
// http and https addresses read as a web page reads them: the URL Standard's basic parser (WHATWG), with no
// base URL. The page's fetch and `new URL` read an address this way, so a check on the native side that
// must agree with the page reads it this way too, never with an RFC 3986 parser: the two disagree on
// backslashes (a path separator here), on a scheme without slashes, on numeric hosts such as "0x7f.1" or
// "127.1", and on percent-escapes in the host.
//
// Only what can be read exactly is read: an address holding a byte beyond ASCII, or a host label in
// Punycode ("xn--"), would need the IDNA tables, and is answered as not read rather than read otherwise.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::base {

enum class WebHostKind { Domain, Ipv4, Ipv6 };

/// A parsed http or https URL, its parts in the standard's serialized forms.
struct WebUrl {
  std::string scheme;  // "http" or "https"
  std::string username;
  std::string password;
  std::string host;  // a lower-case domain, a dotted IPv4 address, or "[v6]" in its compressed form
  WebHostKind host_kind = WebHostKind::Domain;
  std::optional<std::uint16_t> port;  // absent when none was given or it is the scheme's default
  std::vector<std::string> path;      // the segments, never empty
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  /// "/" and the segments joined by "/".
  std::string pathname() const;
  /// The whole serialization, as `new URL(text).href` writes it.
  std::string href() const;
};

enum class WebUrlOutcome {
  Parsed,
  Failure,      // the standard's parser fails (`new URL` throws)
  Unsupported,  // not an http or https address, or one that needs the IDNA tables (see above)
};

struct WebUrlReading {
  WebUrlOutcome outcome = WebUrlOutcome::Failure;
  WebUrl url;  // when Parsed
};

/// Reads `text` as the URL Standard's basic parser does with no base: leading and trailing C0 controls and
/// spaces dropped, tabs and line breaks removed, "\" taken as "/", any number of slashes after the scheme,
/// the host percent-decoded, lower-cased and read as an IPv4 address when it ends in a number.
WebUrlReading read_web_url(std::string_view text);

}  // namespace velkor::base
