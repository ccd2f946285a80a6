// The user's known folders from the shell (SHGetKnownFolderPath), which follows a folder the user moved.

#include "platform/known_folders.h"

#include <windows.h>
// After windows.h, whose macros they use.
#include <knownfolders.h>
#include <shlobj.h>

namespace velkor::platform {

namespace {

std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id) {
  PWSTR raw = nullptr;
  const HRESULT hr = ::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &raw);
  std::optional<std::filesystem::path> out;
  if (SUCCEEDED(hr) && raw != nullptr && raw[0] != L'\0') out = std::filesystem::path(raw);
  ::CoTaskMemFree(raw);
  return out;
}

}  // namespace

std::optional<std::filesystem::path> local_app_data_folder() { return known_folder(FOLDERID_LocalAppData); }

std::optional<std::filesystem::path> downloads_folder() { return known_folder(FOLDERID_Downloads); }

std::optional<std::filesystem::path> home_folder() { return known_folder(FOLDERID_Profile); }

}  // namespace velkor::platform
