#pragma once
// The Windows window: one undecorated, resizable top-level window (the page draws its own title bar) with
// the system's shadow, resize borders of its own, sizes in logical pixels at the monitor's DPI, the four
// window operations, the close handshake with the page, message boxes and file dialogs parented to it, and
// the thread's message loop. A web view lives inside it (test_page_view.h now; WebView2 next).
//
// Threads: the window, its dialogs and boxes run on the thread that made it (the main thread, a COM
// single-threaded apartment). Other threads reach it through a queue woken by a message to a message-only
// window, which modal loops (boxes, dialogs, moving and sizing) dispatch too.

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "shell/shell.h"
#include "shell/window.h"

namespace velkor::shell::windows {

/// The window class of the program's window, by which a second start and the tests find it.
inline constexpr wchar_t kWindowClass[] = L"VelkorDesktopWindow";

class Win32Window;

class Win32Dialogs final : public Dialogs {
 public:
  explicit Win32Dialogs(Win32Window& window) : window_(window) {}
  std::optional<DialogChoice> pick_folder(const FolderDialogOptions& options) override;
  std::optional<DialogChoice> save_file(const SaveDialogOptions& options) override;

 private:
  std::optional<DialogChoice> on_main(std::function<std::optional<DialogChoice>(HWND owner)> show);
  Win32Window& window_;
};

/// Tasks for the main thread, kept until a message wakes the main thread to run them. Tasks handed over
/// once the window has gone are dropped (destroyed unrun).
struct MainQueue {
  std::mutex mutex;
  std::deque<MainTask> tasks;
  HWND target = nullptr;  // the message-only window; null once it has gone
  bool woken = false;
};

class Win32Window final : public Window {
 public:
  /// Makes the window, not yet shown, on the calling thread, which becomes the main thread. Throws
  /// ShellError when the system refuses.
  Win32Window(WindowEvents& events, const Context& context);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // --- any thread ---
  bool on_main_thread() const override { return ::GetCurrentThreadId() == main_thread_; }
  MainThreadPoster main_thread_poster() const override;
  Dialogs& dialogs() override { return dialogs_; }
  /// Runs `task` on the main thread with this window, unless the window has gone by then.
  void on_main(std::function<void(Win32Window&)> task);

  // --- main thread ---
  bool has_window() const override { return hwnd_ != nullptr; }
  bool is_maximized() const override;
  void window_op(WindowOp op) override;
  void message_box(bool confirm, const std::string& text, std::function<void(bool)> answered) override;
  void show_window() override;
  void open_external(const std::string& url) override;
  void show_as_configured() override;
  void run_loop() override;

  HWND hwnd() const { return hwnd_; }
  const Context& context() const { return context_; }

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK tasks_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  UINT dpi() const;
  int resize_border() const;
  void close_now();
  void show_boxes();

  struct Box {
    bool confirm;
    std::wstring text;
    std::function<void(bool)> answered;
  };

  WindowEvents& events_;
  const Context& context_;
  const WindowConfig& config_;
  std::shared_ptr<Win32Window*> alive_;  // cleared when the window goes; posted work checks it
  std::shared_ptr<MainQueue> queue_ = std::make_shared<MainQueue>();
  Win32Dialogs dialogs_;
  DWORD main_thread_;
  bool com_ready_ = false;
  HWND tasks_ = nullptr;
  HWND hwnd_ = nullptr;
  HBRUSH background_ = nullptr;
  HICON icon_ = nullptr;
  std::wstring title_;
  bool closing_ = false;        // the window closes now, whoever asks
  bool tearing_down_ = false;   // destroyed with this object, not closed
  bool grace_running_ = false;  // a page asked to close has kCloseGraceMs to do so
  std::deque<Box> boxes_;       // message boxes waiting for the one on screen
  bool box_showing_ = false;
};

}  // namespace velkor::shell::windows
