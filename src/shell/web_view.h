#pragma once
// The web-view port: the view that shows the program's page inside the window (window.h), and what it
// tells the bridge host. The view loads the embedded page from the program's own origin, injects the page's
// bridge script, carries the bridge's messages both ways, and keeps navigation inside the program (links
// that ask for a new window go to the system's handler through the window). Nothing here pulls in a web
// engine's headers.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/window.h"

namespace velkor::shell {

struct Context;

/// What the view tells the host, always on the main thread.
class WebViewEvents {
 public:
  virtual ~WebViewEvents() = default;
  /// A message posted by the bridge's relay in the page.
  virtual void page_message(std::string_view text) = 0;
  /// A new document has been committed in the view: the page before it is gone.
  virtual void page_replaced() = 0;
  /// The process that ran the page ended without being asked to (it crashed, or it was killed): the page is
  /// gone, and nothing answers in its place until the view loads a page again.
  virtual void page_process_ended() = 0;
};

/// What a platform needs to make its window and view.
struct WebViewSetup {
  const Context* context = nullptr;  // the window's configuration, the page assets, name and version
  std::string page_script;           // injected into the top frame of the program's own page
  bool external_links = false;       // new-window links of the external schemes go to the system's handler
};

class WebView {
 public:
  virtual ~WebView() = default;

  // --- main thread ---
  /// The origin the view serves the program's page from (see app_origin.h); only a document below it may
  /// call the bridge.
  virtual std::string_view app_origin() const = 0;
  /// The address of the document in the view; empty when there is none.
  virtual std::string current_page_address() const = 0;
  /// Hands the messages (bridge message texts, oldest first) to the page, each whole and in order.
  virtual void deliver_to_page(std::vector<std::string> messages) = 0;
  /// Loads the program's first page.
  virtual void load_page() = 0;
  /// Loads the program's first page again after its process ended (WebViewEvents::page_process_ended), with
  /// `page_script` injected from then on in place of the script the view was made with.
  virtual void reload_page(std::string page_script) = 0;
};

/// A platform's window with its view. The view goes first: it lives inside the window.
struct Backend {
  std::unique_ptr<Window> window;
  std::unique_ptr<WebView> web_view;

  Backend() = default;
  Backend(std::unique_ptr<Window> w, std::unique_ptr<WebView> v) : window(std::move(w)), web_view(std::move(v)) {}
  Backend(Backend&&) noexcept = default;
  Backend& operator=(Backend&& other) noexcept {
    web_view = std::move(other.web_view);
    window = std::move(other.window);
    return *this;
  }
};

}  // namespace velkor::shell
