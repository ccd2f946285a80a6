#pragma once
// The bridge host: the platform-neutral application behind the window. It routes the page's requests,
// applies the permissions, keeps the page's listeners and its generation (answers meant for a replaced page
// are dropped), answers each call once, fans events out to the page and to native listeners, hands second
// starts and their deep links on, and keeps managed state. It reaches the window and the page only through
// the window and web-view ports (window.h, web_view.h), so it runs in tests against fakes without a display.

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/single_instance.h"
#include "shell/bridge_protocol.h"
#include "shell/shell.h"
#include "shell/state_registry.h"
#include "shell/web_view.h"
#include "shell/window.h"

namespace velkor::shell {

/// What the builder collected: the plug-ins, the managed state and the program's hooks.
struct BuilderSettings {
  bool single_instance = false;
  SecondInstanceHandler on_second_instance;
  bool deep_link = false;
  bool dialogs = false;
  bool opener = false;
  std::shared_ptr<StateRegistry> states = std::make_shared<StateRegistry>();
  SetupHook setup;
  InvokeHandler invoke;
};

class BridgeHost final : public App, private WindowEvents, private WebViewEvents {
 public:
  /// Makes the window and its view through `make_backend` (on the calling thread, which is the main thread
  /// from then on) and starts listening for second starts on `server` when there is one.
  BridgeHost(Context context, BuilderSettings settings, std::vector<std::string> deep_links,
             std::unique_ptr<platform::InstanceServer> server, const BackendFactory& make_backend);
  ~BridgeHost() override;

  // AppHandle
  void emit(std::string_view event, std::string payload_json) noexcept override;
  Dialogs& dialogs() override;
  std::string package_version() const override;
  void show_main_window() noexcept override;

  // App
  void listen(std::string_view event, EventListener listener) override;
  std::vector<std::string> deep_link_current() override;
  int run(RunHandler on_event) override;

  /// A second start of the program handed over its command line (main thread).
  void second_instance(platform::InstanceMessage message);

  struct Shared;

 private:
  std::shared_ptr<void> state_erased(std::type_index type) const override;

  // WindowEvents
  bool close_requested() override;
  void window_closed() override;
  // WebViewEvents
  void page_message(std::string_view text) override;
  void page_replaced() override;
  void page_process_ended() override;

  void deliver(RunEvent event);
  bool allowed(const std::string& permission) const;
  void on_main(MainTask task);
  void answer_resolve(std::int64_t id, std::string_view value_json);
  void answer_reject(std::int64_t id, std::string_view text);
  void handle_invoke(PageRequest request);
  void handle_listener(const PageRequest& request);
  void handle_window_op(const PageRequest& request);
  void handle_message_box(const PageRequest& request);
  void drain_page();
  void drain_tasks();

  Context context_;
  BuilderSettings settings_;
  std::vector<std::string> deep_links_;
  std::set<std::string> permissions_;
  std::shared_ptr<Shared> shared_;
  Backend backend_;
  Window* window_ = nullptr;  // backend_'s, for short
  WebView* web_view_ = nullptr;
  std::unique_ptr<platform::InstanceServer> server_;
  RunHandler on_event_;
  bool ran_ = false;
  bool close_waits_for_page_ = false;  // the page has been asked to close the window itself
  std::vector<std::chrono::steady_clock::time_point> page_restarts_;
};

}  // namespace velkor::shell
