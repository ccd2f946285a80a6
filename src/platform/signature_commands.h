#pragma once
// The Windows signature checks of an executable, as pure functions: `signtool verify /pa` and the PowerShell
// Authenticode script. The Windows routes run exactly these argument lists (base::windows_command_line gives
// the text CreateProcess receives), so they are pinned byte for byte on any machine; Linux has no signed
// executables and never runs them.

#include <string>
#include <string_view>
#include <vector>

namespace velkor::platform {

/// verify /pa <path>
std::vector<std::string> signtool_verify_arguments(std::string_view exe_text);

/// `text` with every single quote that PowerShell recognises (the ASCII apostrophe and U+2018, U+2019,
/// U+201A, U+201B) doubled, for use inside a single-quoted PowerShell literal.
std::string powershell_single_quote_escape(std::string_view text);

/// (Get-AuthenticodeSignature -LiteralPath '<path, quotes doubled>').Status
std::string authenticode_status_script(std::string_view exe_text);

/// -NoProfile -Command <authenticode_status_script>
std::vector<std::string> authenticode_powershell_arguments(std::string_view exe_text);

}  // namespace velkor::platform
