/*
 * Builds argument lists and script text for two signature checks without running anything. The
 * PowerShell route nests its parts: the path is escaped, quoted into the script, and the script
 * becomes one argument.
 */
#include "platform/signature_commands.h"

#include <array>

namespace velkor::platform {

std::vector<std::string> signtool_verify_arguments(std::string_view exe_text) {
  return {"verify", "/pa", std::string(exe_text)};
}

std::string powershell_single_quote_escape(std::string_view text) {
  // U+2018..U+201B are E2 80 98..9B in UTF-8.
  static constexpr std::array<std::string_view, 4> kTypographic = {"\xE2\x80\x98", "\xE2\x80\x99", "\xE2\x80\x9A",
                                                                   "\xE2\x80\x9B"};
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    // Doubling keeps the quote inside the literal: O'Brien becomes O''Brien. A single one would
    // end the literal and let the rest of the path run as script.
    if (text[i] == '\'') {
      out += "''";
      ++i;
      continue;
    }
    bool doubled = false;
    for (std::string_view quote : kTypographic) {
      // Near the end of the text substr returns fewer bytes, which simply do not match.
      if (text.substr(i, quote.size()) == quote) {
        out += quote;
        out += quote;
        i += quote.size();
        doubled = true;
        break;
      }
    }
    if (!doubled) out.push_back(text[i++]);
  }
  return out;
}

std::string authenticode_status_script(std::string_view exe_text) {
  return "(Get-AuthenticodeSignature -LiteralPath '" + powershell_single_quote_escape(exe_text) + "').Status";
}

std::vector<std::string> authenticode_powershell_arguments(std::string_view exe_text) {
  return {"-NoProfile", "-Command", authenticode_status_script(exe_text)};
}

}  // namespace velkor::platform
