#pragma once
// Whether a Windows test program runs under Wine rather than on Windows, for the few checks where Wine is
// known to differ (such tests say so in their names).

#include <windows.h>

namespace velkor::test {

inline bool running_under_wine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace velkor::test
