#pragma once
// The text of a child's exit code, as failure texts show it.

#include <cstdint>
#include <cstdio>
#include <string>

namespace velkor::base {

/// "exit code: 3"; a code with the highest bit set in hexadecimal, "exit code: 0xc0000005", since such codes
/// are Windows status values that are looked up in that form.
inline std::string describe_exit_code(int code) {
  const auto bits = static_cast<std::uint32_t>(code);
  if ((bits & 0x80000000u) != 0) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned>(bits));
    return std::string("exit code: ") + hex;
  }
  return "exit code: " + std::to_string(code);
}

}  // namespace velkor::base
