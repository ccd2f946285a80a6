// Opening addresses and files with the shell's default handler (ShellExecuteW, no console window).

#include "platform/opener.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <algorithm>
#include <array>

#include "base/ascii.h"
#include "base/failure.h"
#include "platform/windows/wide.h"

namespace velkor::platform {

namespace {

void shell_open(const std::wstring& target) {
  // ShellExecuteW answers a value above 32 on success; the real cause is in the last error.
  const auto answer =
      reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (answer > 32) return;
  const DWORD error = ::GetLastError();
  wchar_t* buffer = nullptr;
  const DWORD size = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error != 0 ? error : ERROR_NO_ASSOCIATION, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (size > 0 && buffer != nullptr) text = windows::narrow(std::wstring_view(buffer, size)).value_or("");
  ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  throw base::Failure(text.empty() ? "nenhum aplicativo disponível para o endereço" : text);
}

class ShellOpener final : public Opener {
 public:
  void open_uri(const std::string& uri) override {
    const std::optional<std::wstring> wide = windows::widen(uri);
    if (!wide) throw base::Failure("endereço inválido");
    shell_open(*wide);
  }
  void open_path(const std::filesystem::path& path) override { shell_open(path.native()); }
};

// Extensions that the shell runs rather than shows: programs, scripts, shortcuts, installers.
constexpr std::array<std::string_view, 27> kRunnableExtensions = {
    ".exe", ".com", ".bat", ".cmd", ".ps1", ".psm1", ".vbs", ".vbe",       ".js",
    ".jse", ".wsf", ".wsh", ".msc", ".msi", ".msp",  ".mst", ".scr",       ".pif",
    ".lnk", ".url", ".hta", ".cpl", ".reg", ".inf",  ".jar", ".appref-ms", ".application"};

}  // namespace

std::unique_ptr<Opener> make_system_opener() { return std::make_unique<ShellOpener>(); }

bool may_open_local_path(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
  const std::string extension = windows::narrow(path.extension().native()).value_or("");
  return std::none_of(kRunnableExtensions.begin(), kRunnableExtensions.end(),
                      [&](std::string_view runnable) { return base::ascii_iequals(extension, runnable); });
}

}  // namespace velkor::platform
