// Environment variables read in UTF-16 from the process block at every call, so that a variable set while
// the program runs (by SetEnvironmentVariableW or _wputenv) is seen and no code page is in the way.

#include "platform/environment.h"

#include <windows.h>

#include "platform/windows/wide.h"

namespace velkor::platform {

namespace {

std::optional<std::wstring> read_variable(const char* name) {
  const std::optional<std::wstring> wide_name = windows::widen(name);
  if (!wide_name || wide_name->empty()) return std::nullopt;
  std::wstring value(64, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD got = ::GetEnvironmentVariableW(wide_name->c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (got == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::wstring();  // set, and empty
    }
    if (got < value.size()) {
      value.resize(got);
      return value;
    }
    value.resize(got);  // the size needed, terminator included
  }
}

}  // namespace

std::optional<std::string> env_text(const char* name) {
  const std::optional<std::wstring> value = read_variable(name);
  if (!value) return std::nullopt;
  return windows::narrow(*value);
}

std::optional<std::filesystem::path> env_path(const char* name) {
  std::optional<std::wstring> value = read_variable(name);
  if (!value) return std::nullopt;
  return std::filesystem::path(std::move(*value));
}

}  // namespace velkor::platform
