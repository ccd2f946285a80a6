// The Windows window (win32_window.h).

#include "shell/windows/win32_window.h"

// After windows.h, whose types they use.
#include <dwmapi.h>
#include <windowsx.h>

#include <system_error>
#include <utility>

#include "base/external_links.h"
#include "platform/opener.h"
#include "platform/windows/wide.h"
#include "shell/windows/frame.h"

namespace velkor::shell::windows {
namespace {

constexpr wchar_t kTasksClass[] = L"VelkorDesktopTasks";
constexpr UINT kWakeMessage = WM_APP + 1;
constexpr UINT_PTR kCloseGraceTimer = 1;
// The page's own background (its theme's darkest shade), shown until the page paints.
constexpr COLORREF kBackground = RGB(8, 8, 8);

// The DPI calls of Windows 10's later versions, looked up at run time: the program runs on the first
// Windows 10 too, where the older calls stand in.
struct DpiCalls {
  decltype(&::SetProcessDpiAwarenessContext) set_process_awareness_context = nullptr;
  decltype(&::GetDpiForWindow) dpi_for_window = nullptr;
  decltype(&::GetSystemMetricsForDpi) system_metrics_for_dpi = nullptr;
};

template <class Function>
void look_up(HMODULE module, const char* name, Function& out) {
  out = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

const DpiCalls& dpi_calls() {
  static const DpiCalls calls = [] {
    DpiCalls found;
    if (HMODULE user32 = ::GetModuleHandleW(L"user32.dll")) {
      look_up(user32, "SetProcessDpiAwarenessContext", found.set_process_awareness_context);
      look_up(user32, "GetDpiForWindow", found.dpi_for_window);
      look_up(user32, "GetSystemMetricsForDpi", found.system_metrics_for_dpi);
    }
    return found;
  }();
  return calls;
}

// The manifest makes the process per-monitor DPI aware (version 2 where the system has it). Where the
// system did not read that part of it, the newest call it has does the same; a call refused because the
// awareness is already set is what the manifest asked for.
void become_dpi_aware() {
  const DpiCalls& calls = dpi_calls();
  if (calls.set_process_awareness_context != nullptr) {
    if (calls.set_process_awareness_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) ||
        ::GetLastError() == ERROR_ACCESS_DENIED ||
        calls.set_process_awareness_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE)) {
      return;
    }
  }
  using SetAwareness = HRESULT(WINAPI*)(int);
  if (HMODULE shcore = ::LoadLibraryW(L"shcore.dll")) {
    SetAwareness set_awareness = nullptr;
    look_up(shcore, "SetProcessDpiAwareness", set_awareness);
    constexpr int kPerMonitorAware = 2;  // PROCESS_PER_MONITOR_DPI_AWARE
    if (set_awareness != nullptr) {
      const HRESULT result = set_awareness(kPerMonitorAware);
      if (SUCCEEDED(result) || result == E_ACCESSDENIED) return;
    }
  }
  ::SetProcessDPIAware();
}

UINT system_dpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

int system_metric(int index, UINT dpi) {
  const DpiCalls& calls = dpi_calls();
  if (calls.system_metrics_for_dpi != nullptr) return calls.system_metrics_for_dpi(index, dpi);
  return ::MulDiv(::GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(system_dpi()));
}

void post_to(const std::shared_ptr<MainQueue>& queue, MainTask task) {
  std::unique_lock lock(queue->mutex);
  if (queue->target == nullptr) return;  // the window has gone: the task is dropped
  queue->tasks.push_back(std::move(task));
  if (!queue->woken && ::PostMessageW(queue->target, kWakeMessage, 0, 0)) queue->woken = true;
}

}  // namespace

Win32Window::Win32Window(WindowEvents& events, const Context& context)
    : events_(events),
      context_(context),
      config_(context.windows.front()),
      alive_(std::make_shared<Win32Window*>(this)),
      dialogs_(*this),
      main_thread_(::GetCurrentThreadId()),
      title_(platform::windows::widen_lossy(config_.title)) {
  become_dpi_aware();
  // The window's thread is a single-threaded apartment: the file dialogs and the web view need one.
  const HRESULT com = ::OleInitialize(nullptr);
  com_ready_ = SUCCEEDED(com);
  if (FAILED(com) && com != RPC_E_CHANGED_MODE) {
    throw ShellError("não foi possível preparar o COM da janela: " + std::system_category().message(com));
  }

  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  background_ = ::CreateSolidBrush(kBackground);
  icon_ = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));

  WNDCLASSEXW tasks{};
  tasks.cbSize = sizeof tasks;
  tasks.lpfnWndProc = &Win32Window::tasks_proc;
  tasks.hInstance = instance;
  tasks.lpszClassName = kTasksClass;
  WNDCLASSEXW window{};
  window.cbSize = sizeof window;
  window.style = CS_HREDRAW | CS_VREDRAW;
  window.lpfnWndProc = &Win32Window::window_proc;
  window.hInstance = instance;
  window.hIcon = icon_;
  window.hIconSm = icon_;
  window.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW, whose macro follows UNICODE
  window.hbrBackground = background_;
  window.lpszClassName = kWindowClass;
  for (const WNDCLASSEXW* each : {&tasks, &window}) {
    if (::RegisterClassExW(each) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      throw ShellError("não foi possível registrar a classe da janela: " +
                       std::system_category().message(static_cast<int>(::GetLastError())));
    }
  }

  tasks_ = ::CreateWindowExW(0, kTasksClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  if (tasks_ == nullptr) {
    throw ShellError("não foi possível criar a fila da janela: " +
                     std::system_category().message(static_cast<int>(::GetLastError())));
  }
  ::SetWindowLongPtrW(tasks_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(queue_.get()));
  {
    std::lock_guard lock(queue_->mutex);
    queue_->target = tasks_;
  }

  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  if (config_.resizable) style |= WS_THICKFRAME;
  if (config_.minimizable) style |= WS_MINIMIZEBOX;
  if (config_.maximizable) style |= WS_MAXIMIZEBOX;
  DWORD ex_style = config_.skip_taskbar ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW;
  if (config_.always_on_top) ex_style |= WS_EX_TOPMOST;
  const UINT start_dpi = system_dpi();
  hwnd_ = ::CreateWindowExW(ex_style, kWindowClass, title_.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                            scale_to_dpi(config_.width, start_dpi), scale_to_dpi(config_.height, start_dpi), nullptr,
                            nullptr, instance, this);
  if (hwnd_ == nullptr) {
    throw ShellError("não foi possível criar a janela: " +
                     std::system_category().message(static_cast<int>(::GetLastError())));
  }
  if (!config_.closable) ::EnableMenuItem(::GetSystemMenu(hwnd_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  // The window's own monitor may have another DPI than the system's: the size is its logical size there. The
  // frame is recomputed at the same time (WM_NCCALCSIZE leaves none).
  const UINT window_dpi = dpi();
  ::SetWindowPos(hwnd_, nullptr, 0, 0, scale_to_dpi(config_.width, window_dpi),
                 scale_to_dpi(config_.height, window_dpi),
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  if (config_.shadow && !config_.decorations) {
    // The system draws its shadow around a window whose frame reaches into the client area.
    const MARGINS margins{1, 1, 1, 1};
    ::DwmExtendFrameIntoClientArea(hwnd_, &margins);
  }
}

Win32Window::~Win32Window() {
  *alive_ = nullptr;
  std::deque<MainTask> dropped;
  {
    std::lock_guard lock(queue_->mutex);
    queue_->target = nullptr;
    dropped.swap(queue_->tasks);
  }
  if (hwnd_ != nullptr) {
    // Gone with its owner, not closed by the user: the thread's loop (a start-up failure box, say) goes on.
    closing_ = true;
    tearing_down_ = true;
    ::DestroyWindow(hwnd_);
  }
  if (tasks_ != nullptr) ::DestroyWindow(tasks_);
  if (background_ != nullptr) ::DeleteObject(background_);
  if (com_ready_) ::OleUninitialize();
}

MainThreadPoster Win32Window::main_thread_poster() const {
  return [queue = queue_](MainTask task) { post_to(queue, std::move(task)); };
}

void Win32Window::on_main(std::function<void(Win32Window&)> task) {
  if (on_main_thread()) return task(*this);
  post_to(queue_, [alive = std::weak_ptr<Win32Window*>(alive_), task = std::move(task)] {
    if (auto self = alive.lock(); self && *self) task(**self);
  });
}

UINT Win32Window::dpi() const {
  const DpiCalls& calls = dpi_calls();
  if (hwnd_ != nullptr && calls.dpi_for_window != nullptr) {
    if (const UINT found = calls.dpi_for_window(hwnd_)) return found;
  }
  return system_dpi();
}

int Win32Window::resize_border() const {
  const UINT at = dpi();
  return system_metric(SM_CXSIZEFRAME, at) + system_metric(SM_CXPADDEDBORDER, at);
}

bool Win32Window::is_maximized() const { return hwnd_ != nullptr && ::IsZoomed(hwnd_); }

void Win32Window::window_op(WindowOp op) {
  if (hwnd_ == nullptr) return;
  switch (op) {
    case WindowOp::Minimize:
      ::ShowWindow(hwnd_, SW_MINIMIZE);
      return;
    case WindowOp::ToggleMaximize:
      ::ShowWindow(hwnd_, ::IsZoomed(hwnd_) ? SW_RESTORE : SW_MAXIMIZE);
      return;
    case WindowOp::Close:
      // The page's own close, after its last save; posted, so that the window goes after this call returns.
      closing_ = true;
      ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
      return;
    case WindowOp::StartDragging:
      // The page asks on a press of the primary button in a drag region. The request arrives a moment
      // later: only a press still held starts the system's move, which ends when the button goes up.
      if ((::GetAsyncKeyState(::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) & 0x8000) == 0) return;
      ::ReleaseCapture();
      ::PostMessageW(hwnd_, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
      return;
  }
}

void Win32Window::message_box(bool confirm, const std::string& text, std::function<void(bool)> answered) {
  boxes_.push_back({confirm, platform::windows::widen_lossy(text), std::move(answered)});
  if (box_showing_) return;  // shown once the box on screen is closed
  // Shown from the loop, outside the caller (a web view's message handler must not run a modal loop).
  post_to(queue_, [alive = std::weak_ptr<Win32Window*>(alive_)] {
    if (auto self = alive.lock(); self && *self) (*self)->show_boxes();
  });
}

// One box at a time, in the order asked; the loop inside each box keeps serving the window and the page.
void Win32Window::show_boxes() {
  if (box_showing_) return;
  box_showing_ = true;
  while (!boxes_.empty() && hwnd_ != nullptr) {
    Box box = std::move(boxes_.front());
    boxes_.pop_front();
    const UINT kind = box.confirm ? MB_OKCANCEL | MB_ICONQUESTION : MB_OK | MB_ICONINFORMATION;
    const int answer =
        ::MessageBoxW(hwnd_, box.text.c_str(), platform::windows::widen_lossy(context_.product_name).c_str(), kind);
    if (box.answered) box.answered(box.confirm && answer == IDOK);
  }
  box_showing_ = false;
}

void Win32Window::show_window() {
  if (hwnd_ == nullptr) return;
  if (!::IsWindowVisible(hwnd_)) ::ShowWindow(hwnd_, SW_SHOW);
  if (::IsIconic(hwnd_)) ::ShowWindow(hwnd_, SW_RESTORE);
  ::SetForegroundWindow(hwnd_);
}

void Win32Window::open_external(const std::string& url) {
  // The scheme as written, as the list writes it: "HTTPS://…" from a page is not handed on.
  const std::size_t colon = url.find(':');
  if (colon == std::string::npos || !base::is_external_link_scheme_as_written(std::string_view(url).substr(0, colon))) {
    return;
  }
  try {
    platform::make_system_opener()->open_uri(url);
  } catch (const std::exception&) {
    // As a browser does when no program takes the address: nothing happens.
  }
}

void Win32Window::show_as_configured() {
  if (hwnd_ == nullptr || !config_.visible) return;
  ::ShowWindow(hwnd_, config_.maximized ? SW_SHOWMAXIMIZED : config_.focus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
  ::UpdateWindow(hwnd_);
  if (config_.focus) ::SetForegroundWindow(hwnd_);
}

void Win32Window::run_loop() {
  if (hwnd_ == nullptr) return;
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void Win32Window::close_now() {
  closing_ = true;
  if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
}

LRESULT CALLBACK Win32Window::tasks_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kWakeMessage) return ::DefWindowProcW(hwnd, message, wparam, lparam);
  auto* queue = reinterpret_cast<MainQueue*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (queue == nullptr) return 0;
  std::deque<MainTask> tasks;
  {
    std::lock_guard lock(queue->mutex);
    tasks.swap(queue->tasks);
    queue->woken = false;  // tasks handed over from here on wake the loop again, also inside a task's modal loop
  }
  for (auto& task : tasks) {
    try {
      task();
    } catch (...) {
    }
  }
  return 0;
}

LRESULT CALLBACK Win32Window::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->hwnd_ = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcW(hwnd, message, wparam, lparam);
  return self->handle(hwnd, message, wparam, lparam);
}

LRESULT Win32Window::handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  const bool undecorated = !config_.decorations;
  switch (message) {
    case WM_NCCALCSIZE:
      if (wparam == TRUE && undecorated) {
        // No frame: the client area is the whole window. A maximised window reaches past its monitor by its
        // frame's width on each side; its client area keeps to the monitor.
        if (::IsZoomed(hwnd)) {
          const UINT at = dpi();
          const int frame_x = system_metric(SM_CXSIZEFRAME, at) + system_metric(SM_CXPADDEDBORDER, at);
          const int frame_y = system_metric(SM_CYSIZEFRAME, at) + system_metric(SM_CXPADDEDBORDER, at);
          RECT& client = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0];
          client.left += frame_x;
          client.right -= frame_x;
          client.top += frame_y;
          client.bottom -= frame_y;
        }
        return 0;
      }
      break;
    case WM_NCHITTEST:
      if (undecorated) {
        RECT window;
        ::GetWindowRect(hwnd, &window);
        const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        return frame_hit_test(window, at, resize_border(), config_.resizable && !::IsZoomed(hwnd));
      }
      break;
    case WM_NCACTIVATE:
      // Without a frame there is no caption to repaint as active or inactive.
      if (undecorated) return ::DefWindowProcW(hwnd, message, wparam, -1);
      break;
    case WM_GETMINMAXINFO: {
      // The minimum size in logical pixels, at the window's DPI; the window rectangle is the client area.
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      const UINT at = dpi();
      info->ptMinTrackSize.x = scale_to_dpi(config_.min_width, at);
      info->ptMinTrackSize.y = scale_to_dpi(config_.min_height, at);
      return 0;
    }
    case WM_DPICHANGED: {
      // Moved to a monitor of another DPI: the system proposes the rectangle of the same logical size there.
      const RECT& proposed = *reinterpret_cast<const RECT*>(lparam);
      ::SetWindowPos(hwnd, nullptr, proposed.left, proposed.top, proposed.right - proposed.left,
                     proposed.bottom - proposed.top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT client;
      ::GetClientRect(hwnd, &client);
      ::FillRect(reinterpret_cast<HDC>(wparam), &client, background_);
      return 1;
    }
    case WM_CLOSE:
      // Alt+F4, the task bar, the system menu: the page may first save what it has not yet saved, and then
      // closes the window itself; a page that does not do so in time is closed anyway.
      if (closing_) {
        ::DestroyWindow(hwnd);
      } else if (!grace_running_) {
        grace_running_ = events_.close_requested() && ::SetTimer(hwnd, kCloseGraceTimer, kCloseGraceMs, nullptr) != 0;
        if (!grace_running_) close_now();
      }
      return 0;
    case WM_TIMER:
      if (wparam == kCloseGraceTimer) {
        ::KillTimer(hwnd, kCloseGraceTimer);
        close_now();
        return 0;
      }
      break;
    case WM_DESTROY:
      ::KillTimer(hwnd, kCloseGraceTimer);
      hwnd_ = nullptr;
      // The only window has closed: the loop ends.
      events_.window_closed();
      if (!tearing_down_) ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace velkor::shell::windows
