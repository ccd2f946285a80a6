// Showing a file or folder in Explorer. Explorer parses its own command line ("/select," glued to the quoted
// path), so the line is the tested explorer_command_line() and not a list of quoted arguments. Explorer is
// started by its full path in the Windows folder and waited for, with no standard output or error.

#include "platform/reveal.h"

#include <windows.h>

#include "platform/process.h"
#include "platform/windows/wide.h"

namespace velkor::platform {
namespace fs = std::filesystem;

namespace {

std::string last_error_text(DWORD error) { return std::system_category().message(static_cast<int>(error)); }

std::optional<fs::path> windows_folder() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const UINT length = ::GetSystemWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) {
      buffer.resize(length);
      return fs::path(buffer);
    }
    buffer.resize(length);
  }
}

}  // namespace

bool reveal_in_file_manager(const fs::path& path, bool is_folder) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) absolute = path;
  absolute = absolute.lexically_normal().make_preferred();
  const std::optional<fs::path> folder = windows_folder();
  if (!folder) throw SpawnError(last_error_text(::GetLastError()));
  const fs::path program = *folder / L"explorer.exe";
  const std::optional<std::string> path_text = windows::narrow(absolute.native());
  if (!path_text) throw SpawnError(last_error_text(ERROR_INVALID_NAME));
  std::wstring line = windows::widen_lossy(explorer_command_line(*path_text, is_folder));

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  windows::UniqueHandle null_device(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0,
                                                  nullptr));
  if (!null_device) throw SpawnError(last_error_text(::GetLastError()));
  HANDLE inherited[1] = {null_device.get()};
  SIZE_T list_size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<unsigned char> storage(list_size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!::InitializeProcThreadAttributeList(list, 1, 0, &list_size)) throw SpawnError(last_error_text(::GetLastError()));
  const bool listed = ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                  sizeof(inherited), nullptr, nullptr) != 0;
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof(startup);
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = null_device.get();
  startup.StartupInfo.hStdOutput = null_device.get();
  startup.StartupInfo.hStdError = null_device.get();
  startup.lpAttributeList = list;
  PROCESS_INFORMATION info{};
  const BOOL created = listed && ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                                  EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW, nullptr, nullptr,
                                                  &startup.StartupInfo, &info);
  const DWORD error = ::GetLastError();
  ::DeleteProcThreadAttributeList(list);
  if (!created) throw SpawnError(last_error_text(error));
  windows::UniqueHandle process(info.hProcess);
  windows::UniqueHandle thread(info.hThread);
  if (::WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0) {
    throw SpawnError(last_error_text(::GetLastError()));
  }
  DWORD code = 1;
  if (!::GetExitCodeProcess(process.get(), &code)) throw SpawnError(last_error_text(::GetLastError()));
  // Explorer ends with 1 for many shows that worked; only 0 is counted as shown, as on every system.
  return code == 0;
}

}  // namespace velkor::platform
