// The child program of the Windows process runner's tests. Its first argument says what to do:
//   args ...           prints each argument the C runtime parsed, as "[arg]" lines (UTF-8)
//   exit N             ends with exit code N
//   flood BYTES        writes BYTES bytes to stdout and to stderr, interleaved
//   cat                copies stdin to stdout
//   env NAME           prints NAME's value and how many variables share its name in any letter case
//   sleep MS           sleeps, then ends with 0
//   tree MS            starts "sleep MS" as a grandchild, prints its process id, then sleeps MS itself
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

void write_out(HANDLE h, const std::string& text) {
  DWORD written = 0;
  std::size_t done = 0;
  while (done < text.size()) {
    if (!::WriteFile(h, text.data() + done, static_cast<DWORD>(text.size() - done), &written, nullptr)) return;
    done += written;
  }
}

std::string utf8(const wchar_t* text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  if (size > 1) ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  if (argc < 2) return 100;
  const std::wstring mode = argv[1];
  if (mode == L"args") {
    std::string text;
    for (int i = 2; i < argc; ++i) text += "[" + utf8(argv[i]) + "]\n";
    write_out(out, text);
    return 0;
  }
  if (mode == L"exit" && argc > 2) return static_cast<int>(std::wcstol(argv[2], nullptr, 10));
  if (mode == L"flood" && argc > 2) {
    const long long total = std::wcstoll(argv[2], nullptr, 10);
    const std::string block(65536, 'o');
    const std::string eblock(65536, 'e');
    for (long long done = 0; done < total; done += static_cast<long long>(block.size())) {
      const std::size_t n = static_cast<std::size_t>(std::min<long long>(total - done, block.size()));
      write_out(out, block.substr(0, n));
      write_out(err, eblock.substr(0, n));
    }
    return 0;
  }
  if (mode == L"cat") {
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0) write_out(out, std::string(buffer, got));
    return 0;
  }
  if (mode == L"env" && argc > 2) {
    int same = 0;
    std::string value = "<unset>";
    if (wchar_t* block = ::GetEnvironmentStringsW()) {
      const std::size_t name_size = std::wcslen(argv[2]);
      for (const wchar_t* e = block; *e != L'\0'; e += std::wcslen(e) + 1) {
        if (std::wcslen(e) > name_size && e[name_size] == L'=' && ::_wcsnicmp(e, argv[2], name_size) == 0) {
          ++same;
          value = utf8(e + name_size + 1);
        }
      }
      ::FreeEnvironmentStringsW(block);
    }
    write_out(out, value + "\n" + std::to_string(same) + "\n");
    return 0;
  }
  if (mode == L"sleep" && argc > 2) {
    ::Sleep(static_cast<DWORD>(std::wcstol(argv[2], nullptr, 10)));
    return 0;
  }
  if (mode == L"tree" && argc > 2) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" sleep " + argv[2];
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return 101;
    write_out(out, std::to_string(info.dwProcessId) + "\n");
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    ::Sleep(static_cast<DWORD>(std::wcstol(argv[2], nullptr, 10)));
    return 0;
  }
  write_out(err, "unknown mode\n");
  return 100;
}
