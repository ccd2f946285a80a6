// The tests' eyes and hands on the Windows side: finds the program's window and its boxes and dialogs, reads
// them, and acts on them as a user would, through the system's own messages. It reads one command a line on
// its standard input and answers each with one line of JSON on its standard output:
//
//   window               the program's window: {"found", "hwnd", "rect":[l,t,r,b], "client":[w,h], "visible",
//                        "iconic", "zoomed", "foreground", "dpi", "title"}
//   hit X Y              what the window answers WM_NCHITTEST at screen point X,Y: {"hit": code}
//   size W H             asks the window to take W x H (as a user's resize would), then as `window`
//   minimize | close     shows it minimised | asks it to close (WM_CLOSE), as the task bar does
//   dialogs              every visible dialog window (#32770): {"dialogs":[{"hwnd", "title", "owner",
//                        "controls":[{"class", "id", "text"}]}]}
//   press HWND ID        presses the button of control id ID in dialog HWND
//   quit

#include <windows.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::wstring text_of(HWND hwnd) {
  wchar_t buffer[4096];
  // WM_GETTEXT reads another process's controls too (GetWindowText does not).
  const LRESULT length =
      ::SendMessageW(hwnd, WM_GETTEXT, sizeof buffer / sizeof buffer[0], reinterpret_cast<LPARAM>(buffer));
  return std::wstring(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

std::wstring class_of(HWND hwnd) {
  wchar_t buffer[256];
  const int length = ::GetClassNameW(hwnd, buffer, 256);
  return std::wstring(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

long long number(HWND hwnd) { return static_cast<long long>(reinterpret_cast<INT_PTR>(hwnd)); }

HWND main_window() { return ::FindWindowW(L"VelkorDesktopWindow", nullptr); }

std::string window_info() {
  const HWND hwnd = main_window();
  if (hwnd == nullptr) return R"({"found":false})";
  RECT rect;
  RECT client;
  ::GetWindowRect(hwnd, &rect);
  ::GetClientRect(hwnd, &client);
  std::ostringstream out;
  out << R"({"found":true,"hwnd":)" << number(hwnd) << R"(,"rect":[)" << rect.left << ',' << rect.top << ','
      << rect.right << ',' << rect.bottom << R"(],"client":[)" << client.right << ',' << client.bottom
      << R"(],"visible":)" << (::IsWindowVisible(hwnd) ? "true" : "false") << R"(,"iconic":)"
      << (::IsIconic(hwnd) ? "true" : "false") << R"(,"zoomed":)" << (::IsZoomed(hwnd) ? "true" : "false")
      << R"(,"foreground":)" << (::GetForegroundWindow() == hwnd ? "true" : "false") << R"(,"dpi":)"
      << ::GetDpiForWindow(hwnd) << R"(,"title":)" << quoted(utf8(text_of(hwnd))) << '}';
  return out.str();
}

std::string dialogs() {
  std::vector<HWND> found;
  ::EnumWindows(
      [](HWND hwnd, LPARAM list) -> BOOL {
        if (::IsWindowVisible(hwnd) && class_of(hwnd) == L"#32770")
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  std::ostringstream out;
  out << R"({"dialogs":[)";
  for (std::size_t i = 0; i < found.size(); ++i) {
    std::vector<HWND> controls;
    ::EnumChildWindows(
        found[i],
        [](HWND hwnd, LPARAM list) -> BOOL {
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&controls));
    out << (i ? "," : "") << R"({"hwnd":)" << number(found[i]) << R"(,"title":)" << quoted(utf8(text_of(found[i])))
        << R"(,"owner":)" << number(::GetWindow(found[i], GW_OWNER)) << R"(,"controls":[)";
    for (std::size_t j = 0; j < controls.size(); ++j) {
      out << (j ? "," : "") << R"({"class":)" << quoted(utf8(class_of(controls[j]))) << R"(,"id":)"
          << ::GetDlgCtrlID(controls[j]) << R"(,"visible":)" << (::IsWindowVisible(controls[j]) ? "true" : "false")
          << R"(,"text":)" << quoted(utf8(text_of(controls[j]))) << '}';
    }
    out << "]}";
  }
  out << "]}";
  return out.str();
}

HWND handle(long long value) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(value)); }

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::string answer = R"({"ok":true})";
    if (command == "window") {
      answer = window_info();
    } else if (command == "hit") {
      int x = 0, y = 0;
      words >> x >> y;
      DWORD_PTR hit = 0;
      ::SendMessageTimeoutW(main_window(), WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 5000, &hit);
      answer = R"({"hit":)" + std::to_string(static_cast<long long>(hit)) + "}";
    } else if (command == "size") {
      int width = 0, height = 0;
      words >> width >> height;
      ::SetWindowPos(main_window(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      answer = window_info();
    } else if (command == "minimize") {
      ::ShowWindow(main_window(), SW_MINIMIZE);
    } else if (command == "close") {
      ::PostMessageW(main_window(), WM_CLOSE, 0, 0);
    } else if (command == "dialogs") {
      answer = dialogs();
    } else if (command == "press") {
      long long dialog = 0;
      int id = 0;
      words >> dialog >> id;
      const HWND button = ::GetDlgItem(handle(dialog), id);
      ::PostMessageW(handle(dialog), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    } else if (command == "quit") {
      break;
    } else {
      answer = R"({"error":)" + quoted("unknown command: " + command) + "}";
    }
    std::cout << answer << std::endl;
  }
  return 0;
}
