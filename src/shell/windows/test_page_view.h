#pragma once
// The web view that tests put in the window in place of WebView2: the page is played by a test program on
// the other end of a loopback connection, and the view carries the bridge as the page's relay does, each
// message whole and in order. It is chosen only by the environment variable VELKOR_TEST_PAGE, which only
// test scripts set (like WEBKIT_INSPECTOR_SERVER for the Linux window's automation), so that the tests run
// the program as it is shipped.
//
// The connection: the view connects to 127.0.0.1 on the variable's port. Both ways it carries frames, each a
// 4-byte big-endian length and that many bytes of UTF-8. The test's first frame is the variable's token,
// which the view checks before it trusts the connection with anything; the view's first frame is the page
// script it was given to inject. After load_page every frame from the test is a message of the page's relay
// (bridge_protocol.h), and every further frame from the view a message for the page. An empty frame from
// the test (no relay message is empty) plays the end of the page's process; the view's next frame after that
// is the page script of the page started again, and the frames after it are messages for that page.

#include <memory>
#include <optional>
#include <string>

#include "shell/web_view.h"
#include "shell/windows/win32_window.h"

namespace velkor::shell::windows {

/// What VELKOR_TEST_PAGE names: "<port>:<token>".
struct TestPage {
  unsigned short port = 0;
  std::string token;
};

/// The test page of the environment; nullopt when VELKOR_TEST_PAGE is not set. Throws ShellError when it
/// is set but not of the form "<port>:<token>".
std::optional<TestPage> test_page_from_environment();

/// Connects to the test page and waits (10 s at most) for its token. Throws ShellError when it cannot.
std::unique_ptr<WebView> make_test_page_view(Win32Window& window, WebViewEvents& events, const WebViewSetup& setup,
                                             const TestPage& page);

}  // namespace velkor::shell::windows
