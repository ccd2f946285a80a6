#pragma once
// The examination's own Windows command line, as a pure function: `where` for java and signtool. The
// signature checks themselves are platform's (platform/signature_commands.h); base::windows_command_line gives
// the text CreateProcess receives, so every line is pinned byte for byte on any machine.

#include <string>
#include <string_view>
#include <vector>

namespace velkor::java_runtime::windows {

/// where <name>
std::vector<std::string> where_arguments(std::string_view name);

}  // namespace velkor::java_runtime::windows
