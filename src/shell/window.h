#pragma once
// The window port: what the bridge host asks of the window system, and what the window tells the host.
//
// A window is the program's one top-level window with its operations, the native dialogs and message boxes
// parented to it, the platform's main loop and the means to reach that loop from other threads (gtk/ on
// Linux, windows/ on Windows). What the window shows is a web view's (web_view.h). Nothing here pulls in a
// window system's headers.

#include <functional>
#include <string>
#include <string_view>

#include "core/window_port.h"

namespace velkor::shell {

using MainTask = std::function<void()>;

/// Hands a task to the main thread from any thread. It stays callable after its window is gone (an idle
/// source of the main loop, a queue woken by a window message): the task itself checks that its target
/// still lives, and a task handed over after the loop's end may be dropped.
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
  /// The user asked to close the window from outside the page (the window manager's close, Alt+F4, the
  /// task bar). Answers true when the page has been asked to close it itself, after its last save: the
  /// window then waits for the page's close (WindowOp::Close), or for kCloseGraceMs at most. False: it
  /// closes at once.
  virtual bool close_requested() = 0;
  /// The only window has gone; the main loop ends.
  virtual void window_closed() = 0;
};

/// The program's one window and the main loop. Made on the thread that becomes the main thread.
class Window {
 public:
  virtual ~Window() = default;

  // --- any thread ---
  virtual bool on_main_thread() const = 0;
  virtual MainThreadPoster main_thread_poster() const = 0;
  /// The native dialogs, parented to the window. Callable from any thread; they wait for the main thread.
  virtual core::Dialogs& dialogs() = 0;

  // --- main thread ---
  virtual bool has_window() const = 0;
  virtual bool is_maximized() const = 0;
  virtual void window_op(WindowOp op) = 0;
  /// A modal message box titled with the product name, not awaited: `answered` (may be empty) is called
  /// later, at most once, with true for "OK" of a confirm box.
  virtual void message_box(bool confirm, const std::string& text, std::function<void(bool yes)> answered) = 0;
  /// Shows, un-minimises and focuses the window.
  virtual void show_window() = 0;
  /// Opens an address of the external schemes with the system's default handler; others are ignored.
  virtual void open_external(const std::string& url) = 0;
  /// Shows the window as configured (visible, focused) once its page is loading.
  virtual void show_as_configured() = 0;
  /// Runs the main loop until the window has gone; returns at once when there is no window.
  virtual void run_loop() = 0;
};

}  // namespace velkor::shell
