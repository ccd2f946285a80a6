#pragma once
// The address schemes that the program hands to the system's default handler (web, mail and telephone).
// One list for the native opener, the window's new-window links and the page's bridge script.

#include <algorithm>
#include <array>
#include <string_view>

#include "base/ascii.h"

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

}  // namespace velkor::base
