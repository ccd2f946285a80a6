#pragma once
// The data-protection API called directly, for Windows tests under Wine, whose powershell.exe is a stub that
// runs no script: the same CryptProtectData call (current user, no entropy) that the PowerShell route makes.

#include <windows.h>
// After windows.h, which it builds on.
#include <dpapi.h>

#include <string>
#include <string_view>

#include "platform/protector.h"

namespace velkor::testing {

class DirectDpapiProtector final : public platform::Protector {
 public:
  std::string protect(std::string_view, std::string_view plain) override {
    return call(plain, [](DATA_BLOB* in, DATA_BLOB* out) {
      return ::CryptProtectData(in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, out);
    });
  }
  std::string unprotect(std::string_view, std::string_view sealed) override {
    return call(sealed, [](DATA_BLOB* in, DATA_BLOB* out) {
      return ::CryptUnprotectData(in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, out);
    });
  }

 private:
  template <typename Call>
  static std::string call(std::string_view bytes, Call&& api) {
    DATA_BLOB in{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
    DATA_BLOB out{};
    if (!api(&in, &out)) throw base::Failure("DPAPI falhou: error " + std::to_string(::GetLastError()));
    std::string result(reinterpret_cast<const char*>(out.pbData), out.cbData);
    ::LocalFree(out.pbData);
    return result;
  }
};

}  // namespace velkor::testing
