#include "java_runtime/windows_commands.h"

namespace velkor::java_runtime::windows {

std::vector<std::string> where_arguments(std::string_view name) { return {std::string(name)}; }

}  // namespace velkor::java_runtime::windows
