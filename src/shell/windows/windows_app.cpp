// The Windows application: the Win32 window with the web view inside it, and the start-up failure box.

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/windows/wide.h"
#include "shell/shell.h"
#include "shell/windows/test_page_view.h"
#include "shell/windows/win32_window.h"

namespace velkor::shell {
namespace {

// The view the window carries is the tests' page when a test names one. Otherwise it would be WebView2,
// whose SDK this build has not had: the program says so before any window opens.
windows::TestPage chosen_view() {
  if (std::optional<windows::TestPage> page = windows::test_page_from_environment()) return *std::move(page);
  throw ShellError("a visualização web (WebView2) não foi incluída nesta compilação do programa");
}

}  // namespace

std::unique_ptr<App> Builder::build(Context context) {
  return build_with_backend(std::move(context),
                            [](WindowEvents& window_events, WebViewEvents& view_events, const WebViewSetup& setup) {
                              const windows::TestPage page = chosen_view();
                              auto window = std::make_unique<windows::Win32Window>(window_events, *setup.context);
                              auto view = windows::make_test_page_view(*window, view_events, setup, page);
                              return Backend(std::move(window), std::move(view));
                            });
}

void report_start_up_failure(std::string_view text) noexcept {
  // A window program has no console: the error stream reaches only a caller that redirected it (a script,
  // the tests), so the user reads the failure in a box.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  const std::wstring title = platform::windows::widen_lossy(Context{}.product_name);
  ::MessageBoxW(nullptr, platform::windows::widen_lossy(text).c_str(), title.c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TASKMODAL);
}

}  // namespace velkor::shell
