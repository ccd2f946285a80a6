#pragma once
// The Windows command lines of the examination, as pure functions: `where` for java and signtool,
// `signtool verify /pa`, and the PowerShell Authenticode script. The Windows route runs exactly these
// argument lists; windows_command_line gives the text CreateProcess receives, so it can be pinned byte for
// byte on any machine.

#include <string>
#include <string_view>
#include <vector>

namespace velkor::java_runtime::windows {

/// where <name>
std::vector<std::string> where_arguments(std::string_view name);

/// signtool verify /pa <path>
std::vector<std::string> signtool_verify_arguments(std::string_view exe_text);

/// `text` with every single quote that PowerShell recognises (the ASCII apostrophe and U+2018, U+2019,
/// U+201A, U+201B) doubled, for use inside a single-quoted PowerShell literal.
std::string powershell_single_quote_escape(std::string_view text);

/// (Get-AuthenticodeSignature -LiteralPath '<path, quotes doubled>').Status
std::string authenticode_status_script(std::string_view exe_text);

/// -NoProfile -Command <script>
std::vector<std::string> authenticode_powershell_arguments(std::string_view exe_text);

/// The program followed by each argument quoted by the Windows command-line rules, joined with blanks.
std::string windows_command_line(std::string_view program, const std::vector<std::string>& args);

}  // namespace velkor::java_runtime::windows
