#pragma once
// The short (8.3) name that the system gave an entry, for tests that write through it: Windows makes one for
// a long or dotted name (where the volume keeps them), Wine one of its own shape; other systems have none.

#include <filesystem>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace velkor::testing {

/// The last component of the entry's short name, in UTF-8; nullopt where the system gives none but the long one.
inline std::optional<std::string> system_short_name(const std::filesystem::path& entry) {
#ifdef _WIN32
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length = ::GetShortPathNameW(entry.c_str(), buffer, static_cast<DWORD>(std::size(buffer)));
  if (length == 0 || length >= std::size(buffer)) return std::nullopt;
  const std::filesystem::path short_path(std::wstring(buffer, length));
  if (short_path.filename() == entry.filename()) return std::nullopt;
  return short_path.filename().string();
#else
  static_cast<void>(entry);
  return std::nullopt;
#endif
}

}  // namespace velkor::testing
