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
/// local files to attach: "attach", "attachment", "x-attach" or "x-attachment", in any letter case, at any
/// position. Each field is percent-decoded as a whole before its name is read (so "attach%3D…" names one),
/// the name ends at "=" or at a NUL, and blanks, "+" and control characters around it are ignored. Fields
/// are taken to start after the first "?" or "#" and after any of "?", "&", ";" and "#", so that no reading
/// of the address by a mail program finds one that this test missed.
constexpr bool mailto_names_attachment(std::string_view address) noexcept {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || !ascii_iequals(address.substr(0, colon), "mailto")) return false;
  const std::size_t query = address.find_first_of("?#", colon);
  if (query == std::string_view::npos) return false;
  const auto separates = [](char c) { return c == '&' || c == '?' || c == ';' || c == '#'; };
  const auto ignorable = [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == '+' || c == 0x7F; };
  std::size_t start = query + 1;
  while (start <= address.size()) {
    std::size_t end = start;
    while (end < address.size() && !separates(address[end])) ++end;
    // The field's name, decoded, in small letters; a name longer than the buffer cannot match.
    char name[16] = {};
    std::size_t length = 0;
    bool fits = true;
    for (std::size_t i = start; i < end; ++i) {
      char c = address[i];
      if (c == '%' && i + 2 < end && hex_digit_value(address[i + 1]) >= 0 && hex_digit_value(address[i + 2]) >= 0) {
        c = static_cast<char>(hex_digit_value(address[i + 1]) * 16 + hex_digit_value(address[i + 2]));
        i += 2;
      }
      if (c == '=' || c == '\0') break;
      if (ignorable(c) && length == 0) continue;
      if (length == sizeof name) {
        fits = false;
        break;
      }
      name[length++] = ascii_lower(c);
    }
    while (length > 0 && ignorable(name[length - 1])) --length;
    const std::string_view decoded(name, length);
    if (fits &&
        (decoded == "attach" || decoded == "attachment" || decoded == "x-attach" || decoded == "x-attachment")) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace velkor::base
