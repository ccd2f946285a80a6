#include "platform/system_folder.h"

#include <windows.h>

#include <string>

namespace velkor::platform {

std::optional<std::filesystem::path> windows_system_folder() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const UINT length = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer);
    }
    buffer.resize(length);  // too small: `length` is the size needed, terminator included
  }
}

}  // namespace velkor::platform
