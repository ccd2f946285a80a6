#pragma once
// The folder of the operating system's own programs. Programs such as where.exe and powershell.exe are
// started by their absolute path there: a bare name would also be searched in the program's current folder
// first, where anyone who can write a file could plant one.

#include <filesystem>
#include <optional>

namespace velkor::platform {

/// Windows: the system folder (GetSystemDirectoryW, e.g. C:\Windows\System32). Other systems have no such
/// folder: nullopt.
std::optional<std::filesystem::path> windows_system_folder();

/// PowerShell: on Windows powershell.exe by its path in the system folder; elsewhere (or without a system
/// folder) the bare name "powershell", looked up on PATH.
inline std::filesystem::path powershell_program() {
  if (auto system = windows_system_folder()) return *system / "WindowsPowerShell" / "v1.0" / "powershell.exe";
  return "powershell";
}

}  // namespace velkor::platform
