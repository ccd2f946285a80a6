#pragma once
// Absolute URLs as the program requests them: parsed by an RFC 3986 parser and put in normal form (scheme
// and host lower-cased, percent-escapes of unreserved characters decoded, dot segments removed), so the
// text that a check looked at is exactly the text that is requested.

#include <string>
#include <string_view>

#include "base/failure.h"

namespace velkor::net {

struct Url {
  std::string text;  // the normal form
  std::string host;  // as the normal form writes it: a lower-cased name, an IPv4 address, "[v6]"; may be empty
  bool operator==(const Url&) const = default;
};

/// A text that is not an absolute URL; what() is the parser's text (e.g. "mismatch").
class UrlError : public base::Failure {
 public:
  using base::Failure::Failure;
};

/// Parses an absolute URL. Throws UrlError.
Url parse_url(std::string_view text);

/// Resolves a reference (absolute, or relative such as "/path", "../x", "//host/x") against `base`, as a
/// redirect's Location is. Throws UrlError.
Url resolve_url(const Url& base, std::string_view reference);

}  // namespace velkor::net
