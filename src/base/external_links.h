#pragma once
// The address schemes that the program hands to the system's default handler (web, mail and telephone).
// One list for the native opener, the window's new-window links and the page's bridge script.

#include <algorithm>
#include <array>
#include <string_view>

#include "base/ascii.h"
#include "base/hex.h"

namespace velkor::base {

inline constexpr std::array<std::string_view, 4> kExternalLinkSchemes = {"http", "https", "mailto", "tel"};

/// True for a scheme of kExternalLinkSchemes, compared without regard to ASCII case.
constexpr bool is_external_link_scheme(std::string_view scheme) noexcept {
  for (std::string_view known : kExternalLinkSchemes) {
    if (ascii_iequals(scheme, known)) return true;
  }
  return false;
}

/// True for a scheme of kExternalLinkSchemes exactly as the list writes it (lower case). The window reads the
/// scheme of an address as written (GLib keeps its case), so "HTTPS://…" from the bridge's open request is
/// not handed to the system; the native opener command folds the case itself (is_external_link_scheme).
constexpr bool is_external_link_scheme_as_written(std::string_view scheme) noexcept {
  return std::ranges::find(kExternalLinkSchemes, scheme) != kExternalLinkSchemes.end();
}

/// True for a mailto: address (scheme in any case) whose query holds a field that mail programs read as
/// local files to attach: "attach" or "attachment", in any letter case, at any position, with its name's
/// percent escapes decoded and surrounding blanks ignored. Fields are taken to start after any of "?", "&",
/// ";" and "#", so that no reading of the query by a mail program finds one that this test missed.
constexpr bool mailto_names_attachment(std::string_view address) noexcept {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || !ascii_iequals(address.substr(0, colon), "mailto")) return false;
  const std::size_t query = address.find('?', colon);
  if (query == std::string_view::npos) return false;
  std::size_t start = query + 1;
  while (start <= address.size()) {
    std::size_t end = start;
    while (end < address.size() && address[end] != '&' && address[end] != '?' && address[end] != ';' &&
           address[end] != '#') {
      ++end;
    }
    const std::string_view field = address.substr(start, end - start);
    const std::string_view raw_name = field.substr(0, field.find('='));
    // The name decoded, in small letters, without blanks around it; longer names cannot match.
    char name[16] = {};
    std::size_t length = 0;
    bool fits = true;
    for (std::size_t i = 0; i < raw_name.size() && fits; ++i) {
      char c = raw_name[i];
      if (c == '%' && i + 2 < raw_name.size() && hex_digit_value(raw_name[i + 1]) >= 0 &&
          hex_digit_value(raw_name[i + 2]) >= 0) {
        c = static_cast<char>(hex_digit_value(raw_name[i + 1]) * 16 + hex_digit_value(raw_name[i + 2]));
        i += 2;
      }
      if ((c == ' ' || c == '\t' || c == '+') && length == 0) continue;
      if (length == sizeof name) {
        fits = false;
      } else {
        name[length++] = ascii_lower(c);
      }
    }
    while (length > 0 && (name[length - 1] == ' ' || name[length - 1] == '\t' || name[length - 1] == '+')) --length;
    const std::string_view decoded(name, length);
    if (fits && (decoded == "attach" || decoded == "attachment")) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace velkor::base
