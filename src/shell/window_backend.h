#pragma once
// What the bridge host asks of a window, and what a window tells the host.
//
// The host (bridge_host.h) holds everything that does not depend on the window system: request routing,
// permissions, listeners and page generations, answers, events, second starts and managed state. A backend
// holds one window with its web view and the platform's main loop (gtk/ on Linux). Nothing here pulls in a
// window system's headers.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/window_port.h"
#include "shell/shell.h"

namespace velkor::shell {

using MainTask = std::function<void()>;

/// Hands a task to the main thread from any thread. It stays callable after its backend is gone (an idle
/// source of the main loop, a posted window message): the task itself checks that its target still lives.
using MainThreadPoster = std::function<void(MainTask task)>;

enum class WindowOp { Minimize, ToggleMaximize, Close, StartDragging };

/// The event that asks the page to close the window itself (payload null), and how long a window asked to
/// close waits for it: longer than the page waits for its last save.
inline constexpr std::string_view kCloseRequestedEvent = "velkor://close-requested";
inline constexpr int kCloseGraceMs = 12'000;

/// What the window tells the host, always on the main thread.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  /// A message posted by the bridge's relay in the page.
  virtual void page_message(std::string_view text) = 0;
  /// A new document has been committed in the web view: the page before it is gone.
  virtual void page_replaced() = 0;
  /// The user asked to close the window from outside the page (the window manager's close). Answers true
  /// when the page has been asked to close it itself, after its last save: the window then waits for the
  /// page's close (WindowOp::Close), or for kCloseGraceMs at most. False: it closes at once.
  virtual bool close_requested() = 0;
  /// The only window has gone; the main loop ends.
  virtual void window_closed() = 0;
};

/// What a backend needs to make its window.
struct WindowSetup {
  const Context* context = nullptr;  // the window's configuration, the page assets, name and version
  std::string page_script;           // injected into the top frame of the program's own page
  bool external_links = false;       // new-window links of the external schemes go to the system's handler
};

/// One window with its web view and the main loop. The factory that makes it (shell.h's
/// WindowBackendFactory) throws ShellError when the window system is not available.
class WindowBackend {
 public:
  virtual ~WindowBackend() = default;

  // --- any thread ---
  virtual bool on_main_thread() const = 0;
  virtual MainThreadPoster main_thread_poster() const = 0;
  /// The native dialogs, parented to the window. Callable from any thread; they wait for the main thread.
  virtual core::Dialogs& dialogs() = 0;

  // --- main thread ---
  /// The address of the document in the web view; empty when there is none.
  virtual std::string current_page_address() const = 0;
  /// Hands the messages (bridge message texts, oldest first) to the page, each as one JS string.
  virtual void deliver_to_page(std::vector<std::string> messages) = 0;
  virtual bool has_window() const = 0;
  virtual bool is_maximized() const = 0;
  virtual void window_op(WindowOp op) = 0;
  /// A modal message box titled with the product name. `answered` (may be empty) is called at most once,
  /// with true for "yes" of a confirm box.
  virtual void message_box(bool confirm, const std::string& text, std::function<void(bool yes)> answered) = 0;
  /// Shows, un-minimises and focuses the window.
  virtual void show_window() = 0;
  /// Opens an address of the external schemes with the system's default handler; others are ignored.
  virtual void open_external(const std::string& url) = 0;
  /// Loads the first page and shows the window as configured.
  virtual void load_and_show() = 0;
  /// Runs the main loop until the window has gone; returns at once when there is no window.
  virtual void run_loop() = 0;
};

}  // namespace velkor::shell
