#pragma once
// The web-view application shell: builder, plug-ins, managed state, the running application and its events.
//
// This header is all that the rest of the program sees of the shell. The platform-neutral bridge host
// (bridge_host.h) implements App over a window (window.h) and the web view inside it (web_view.h); the GTK
// window and WebKit view live in gtk/, the Win32 window and its views in windows/ (nothing here pulls in a
// window system's or a web engine's headers).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "base/build_info.h"
#include "core/window_port.h"
#include "records/json.h"

namespace velkor::shell {

// The window port that the shell implements.
using core::AppHandle;
using core::DialogChoice;
using core::Dialogs;
using core::FolderDialogOptions;
using core::SaveDialogOptions;

/// One command call from the page. Exactly one of resolve / reject is called, once, from any thread.
struct Invocation {
  std::string command;
  json::Value args;  // the call's argument object (an empty object when the page sent none)
  std::function<void(std::string compact_json)> resolve;
  std::function<void(std::string failure_text)> reject;
};

/// Answers true when the command is known and its task has been started; false leaves the call to the
/// shell, which rejects it with "Command {} not found". `app` is the running application; it is destroyed
/// once its loop has ended, whether or not a started task is still running.
using InvokeHandler = std::function<bool(AppHandle& app, Invocation&&)>;
using SecondInstanceHandler = std::function<void(AppHandle& app, std::vector<std::string> args, std::string cwd)>;
using EventListener = std::function<void(std::string_view payload_json)>;

class App;
class WindowEvents;
class WebViewEvents;
struct WebViewSetup;
struct Backend;
/// Makes the window and the web view behind the application (see window.h and web_view.h). Throws
/// ShellError when the platform cannot make them.
using BackendFactory =
    std::function<Backend(WindowEvents& window_events, WebViewEvents& view_events, const WebViewSetup& setup)>;
using SetupHook = std::function<void(App& app)>;

enum class RunEvent { Ready, ExitRequested, Exit };
using RunHandler = std::function<void(App& app, RunEvent event)>;

/// One embedded page file, stored Brotli-compressed.
struct EmbeddedAsset {
  std::string_view path;  // "/index.html", "/assets/…", "/template-gradle/gradlew", …
  std::string_view mime;
  const unsigned char* data;
  std::size_t size;
  bool compressed = true;  // false: `data` holds the bytes as served (a table shared with another user)
};

/// The embedded page assets compiled into the program.
const std::vector<EmbeddedAsset>& embedded_assets();
/// The decompressed bytes of one embedded asset, or nullopt when there is none at that path.
std::optional<std::string> read_embedded_asset(std::string_view path);

struct WindowConfig {
  std::string label = "main";
  std::string title = "Velkor Desktop";
  std::string url = "index.html";
  int width = 1420;
  int height = 920;
  int min_width = 1100;
  int min_height = 700;
  bool decorations = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  bool focus = true;
  bool center = false;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool shadow = true;
  bool drag_drop = true;
};

/// The application context: identifier, window, deep-link schemes, permissions and page assets.
struct Context {
  std::string product_name = "Velkor Desktop";
  std::string version = std::string(base::kVersion);
  std::string identifier = "com.velkor.desktop";
  /// The program's data folder as the page shows it (empty when the page is to name none).
  std::string data_folder;
  std::vector<WindowConfig> windows;
  std::vector<std::string> deep_link_schemes;
  std::vector<std::string> permissions;
  const std::vector<EmbeddedAsset>* assets = nullptr;
};

/// Builds the context from the embedded page assets. Throws std::exception on a broken asset table.
Context build_generated_context(const std::vector<EmbeddedAsset>& assets);

/// Tells the user that the program could not start: the text goes to the standard error stream and, where
/// a program started from the desktop has no console to show it (Windows), into a message box as well,
/// which this waits for. The caller then ends the process with its status.
void report_start_up_failure(std::string_view text) noexcept;

/// Failure to build the application; what() is the shell's description.
class ShellError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Builder {
 public:
  Builder();
  ~Builder();
  Builder(Builder&&) noexcept;
  Builder& operator=(Builder&&) noexcept;

  /// Plug-ins, added in the order the program needs them.
  Builder& plugin_single_instance(SecondInstanceHandler on_second_instance);
  Builder& plugin_deep_link();
  Builder& plugin_dialogs();
  Builder& plugin_opener();

  /// Registers a value as managed state; a second value of the same type throws std::logic_error
  /// "state for type '{}' is already being managed".
  template <class T>
  Builder& manage(std::shared_ptr<T> value) {
    manage_erased(std::type_index(typeid(T)), typeid(T).name(), std::static_pointer_cast<void>(value));
    return *this;
  }

  Builder& setup(SetupHook hook);
  Builder& invoke_handler(InvokeHandler handler);

  /// Builds the application with the platform's window. In a second start of the program this hands the
  /// command line to the running instance and ends the process with status 0. Throws ShellError.
  std::unique_ptr<App> build(Context context);
  /// The same with the window and view that `make_backend` makes (build() passes the platform's own).
  std::unique_ptr<App> build_with_backend(Context context, const BackendFactory& make_backend);

  struct Impl;

 private:
  void manage_erased(std::type_index type, const char* name, std::shared_ptr<void> value);
  std::unique_ptr<Impl> impl_;
};

class App : public AppHandle {
 public:
  ~App() override = default;

  template <class T>
  std::shared_ptr<T> state() const {
    return std::static_pointer_cast<T>(state_erased(std::type_index(typeid(T))));
  }

  /// Registers a native listener for an event sent by the shell or its plug-ins ("deep-link://new-url").
  virtual void listen(std::string_view event, EventListener listener) = 0;

  /// The deep-link URLs of the program's scheme found on its own command line at start.
  virtual std::vector<std::string> deep_link_current() = 0;

  /// Runs the event loop on the calling (main) thread; returns when the loop has ended, after the Exit event.
  virtual int run(RunHandler on_event) = 0;

 protected:
  virtual std::shared_ptr<void> state_erased(std::type_index type) const = 0;
};

}  // namespace velkor::shell
