// The Linux shell: one GtkWindow with a WebKitWebView that shows the embedded page from the
// `velkor-app://localhost/` scheme, the page's bridge, native dialogs, single instance and deep links.
//
// Threads: everything that touches GTK runs on the main thread. Other threads reach it through two queues
// drained there: the ordered channel of messages for the page (answers and events, in the order they were
// posted) and a queue of main-thread tasks (second starts, window requests, dialogs).

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/single_instance.h"
#include "shell/assets.h"
#include "shell/bridge_protocol.h"
#include "shell/bridge_script.h"
#include "shell/deep_link.h"
#include "shell/ordered_channel.h"
#include "shell/shell.h"
#include "shell/state_registry.h"

namespace velkor::shell {
namespace {

constexpr const char* kScheme = "velkor-app";
constexpr std::string_view kOrigin = "velkor-app://localhost";
constexpr const char* kDeepLinkEvent = "deep-link://new-url";

bool is_app_uri(std::string_view uri) {
  return uri == kOrigin || (uri.starts_with(kOrigin) && uri.size() > kOrigin.size() && uri[kOrigin.size()] == '/');
}

// Locations that stay inside the program: its own origin, blank documents and its own blob URLs.
bool may_navigate_to(std::string_view uri) {
  return is_app_uri(uri) || uri.starts_with("about:") || uri.starts_with("data:") ||
         (uri.starts_with("blob:") && is_app_uri(uri.substr(5)));
}

bool is_external_scheme(const char* uri) {
  gchar* scheme = g_uri_parse_scheme(uri);
  if (scheme == nullptr) return false;
  const std::string s = scheme;
  g_free(scheme);
  return s == "http" || s == "https" || s == "mailto" || s == "tel";
}

void open_externally(const char* uri) {
  if (!is_external_scheme(uri)) return;
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) g_clear_error(&error);
}

std::string as_text(JSCValue* value) {
  if (value == nullptr || !jsc_value_is_string(value)) return {};
  gchar* text = jsc_value_to_string(value);
  std::string out = text != nullptr ? text : "";
  g_free(text);
  return out;
}

class GtkApp;

// What outlives the App for threads that still hold an answer callback or a queued task.
struct Shared {
  std::mutex mutex;
  GtkApp* app = nullptr;  // cleared (under `mutex`) when the App goes away
  std::atomic<std::uint64_t> generation{1};

  struct PageMessage {
    std::uint64_t generation;
    std::string text;
  };
  std::unique_ptr<OrderedChannel<PageMessage>> page;
  std::unique_ptr<OrderedChannel<std::function<void()>>> tasks;

  // Listeners; `listeners_mutex` also orders a registration's answer before any event sent to it.
  std::mutex listeners_mutex;
  std::map<std::string, std::set<std::int64_t>> page_listeners;
  std::int64_t next_listener = 1;
  std::map<std::string, std::vector<EventListener>> native_listeners;

  void post_page(std::uint64_t gen, std::string text) { page->post(PageMessage{gen, std::move(text)}); }
  void post_task(std::function<void()> task) { tasks->post(std::move(task)); }
};

// Schedules `fn(shared)` on the main loop, holding its own reference to `shared`.
void wake_main(std::weak_ptr<Shared> weak, void (*fn)(Shared&)) {
  struct Call {
    std::weak_ptr<Shared> shared;
    void (*fn)(Shared&);
  };
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* call = static_cast<Call*>(data);
        if (auto shared = call->shared.lock()) call->fn(*shared);
        return G_SOURCE_REMOVE;
      },
      new Call{std::move(weak), fn}, [](gpointer data) { delete static_cast<Call*>(data); });
}

class GtkDialogs final : public Dialogs {
 public:
  explicit GtkDialogs(GtkApp& app) : app_(app) {}
  std::optional<DialogChoice> pick_folder(const FolderDialogOptions& options) override;
  std::optional<DialogChoice> save_file(const SaveDialogOptions& options) override;

 private:
  std::optional<DialogChoice> run_chooser(std::function<GtkFileChooserNative*(GtkWindow*)> make);
  GtkApp& app_;
};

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

class GtkApp final : public App {
 public:
  GtkApp(Context context, BuilderSettings settings, std::vector<std::string> deep_links,
         std::unique_ptr<platform::InstanceServer> server)
      : context_(std::move(context)),
        settings_(std::move(settings)),
        deep_links_(std::move(deep_links)),
        server_(std::move(server)),
        shared_(std::make_shared<Shared>()),
        dialogs_(*this),
        main_thread_(std::this_thread::get_id()) {
    std::weak_ptr<Shared> weak = shared_;
    shared_->app = this;
    shared_->page = std::make_unique<OrderedChannel<Shared::PageMessage>>(
        [weak] { wake_main(weak, [](Shared& s) { if (s.app) s.app->drain_page(); }); });
    shared_->tasks = std::make_unique<OrderedChannel<std::function<void()>>>(
        [weak] { wake_main(weak, [](Shared& s) { if (s.app) s.app->drain_tasks(); }); });
    permissions_.insert(context_.permissions.begin(), context_.permissions.end());
    create_window();
    if (server_) {
      server_->start([weak](platform::InstanceMessage message) {
        auto shared = weak.lock();
        if (!shared) return;
        shared->post_task([weak, message = std::move(message)]() mutable {
          auto s = weak.lock();
          if (s && s->app) s->app->on_second_instance(std::move(message));
        });
      });
    }
  }

  ~GtkApp() override {
    server_.reset();  // no more hand-overs
    {
      std::lock_guard lock(shared_->mutex);
      shared_->app = nullptr;
    }
    if (window_ != nullptr) gtk_widget_destroy(window_);
    if (last_press_ != nullptr) gdk_event_free(last_press_);
  }

  // --- AppHandle ---

  void emit(std::string_view event, std::string payload_json) noexcept override {
    try {
      std::vector<EventListener> natives;
      {
        std::lock_guard lock(shared_->listeners_mutex);
        const auto page = shared_->page_listeners.find(std::string(event));
        if (page != shared_->page_listeners.end() && !page->second.empty()) {
          shared_->post_page(shared_->generation.load(), event_message(event, payload_json));
        }
        const auto native = shared_->native_listeners.find(std::string(event));
        if (native != shared_->native_listeners.end()) natives = native->second;
      }
      for (const auto& listener : natives) {
        try {
          listener(payload_json);
        } catch (...) {
          // A listener's failure is its own; the other listeners still hear the event.
        }
      }
    } catch (...) {
      // A failed emit is dropped.
    }
  }

  Dialogs& dialogs() override { return dialogs_; }

  std::string package_version() const override { return context_.version; }

  void show_main_window() noexcept override {
    try {
      on_main([this] {
        if (window_ == nullptr) return;
        gtk_widget_show(window_);
        gtk_window_deiconify(GTK_WINDOW(window_));
        gtk_window_present(GTK_WINDOW(window_));
      });
    } catch (...) {
    }
  }

  // --- App ---

  void listen(std::string_view event, EventListener listener) override {
    std::lock_guard lock(shared_->listeners_mutex);
    shared_->native_listeners[std::string(event)].push_back(std::move(listener));
  }

  std::vector<std::string> deep_link_current() override { return deep_links_; }

  int run(RunHandler on_event) override {
    if (ran_) throw ShellError("the application has already run");
    ran_ = true;
    on_event_ = std::move(on_event);
    if (settings_.setup) settings_.setup(*this);
    const WindowConfig& config = context_.windows.front();
    webkit_web_view_load_uri(view_, (std::string(kOrigin) + "/" + config.url).c_str());
    if (config.visible) {
      gtk_widget_show_all(window_);
      if (config.focus) gtk_window_present(GTK_WINDOW(window_));
    }
    deliver(RunEvent::Ready);
    if (window_ != nullptr) gtk_main();
    // Answers that could not reach the page any more are dropped with it.
    shared_->page->take_all();
    deliver(RunEvent::Exit);
    return 0;
  }

  // --- main-thread work ---

  void drain_page() {
    auto messages = shared_->page->take_all();
    if (view_ == nullptr) return;
    const std::uint64_t current = shared_->generation.load();
    std::string script;
    for (auto& message : messages) {
      if (message.generation != current) continue;  // meant for a page that has since been replaced
      script += "__velkorDeliver(";
      script += message.text;
      script += ");\n";
    }
    if (script.empty()) return;
    const std::string world(kBridgeWorld);
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), static_cast<gssize>(script.size()), world.c_str(), nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
          GError* error = nullptr;
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
          if (value != nullptr) g_object_unref(value);
          g_clear_error(&error);
        },
        nullptr);
  }

  void drain_tasks() {
    for (auto& task : shared_->tasks->take_all()) {
      try {
        task();
      } catch (...) {
      }
    }
  }

  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

  void on_main(std::function<void()> task) {
    if (on_main_thread()) {
      task();
    } else {
      shared_->post_task(std::move(task));
    }
  }

  GtkWindow* window() const { return window_ != nullptr ? GTK_WINDOW(window_) : nullptr; }

 private:
  void deliver(RunEvent event) {
    if (on_event_) on_event_(*this, event);
  }

  std::shared_ptr<void> state_erased(std::type_index type) const override { return settings_.states->get(type); }

  bool allowed(const std::string& permission) const { return permissions_.contains(permission); }

  void create_window() {
    const WindowConfig& config = context_.windows.front();
    const bool automated = std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;

    WebKitWebContext* web_context = webkit_web_context_get_default();
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    // Not registered as "local": WebKit refuses fetch() of a local scheme's resources to the page itself.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    webkit_web_context_register_uri_scheme(web_context, kScheme, &GtkApp::on_scheme_request, this, nullptr);
    if (automated) {
      webkit_web_context_set_automation_allowed(web_context, TRUE);
      g_signal_connect(web_context, "automation-started", G_CALLBACK(&GtkApp::on_automation_started), this);
    }

    content_ = webkit_user_content_manager_new();
    const std::string world(kBridgeWorld);
    const std::string handler(kBridgeHandler);
    g_signal_connect(content_, ("script-message-received::" + handler).c_str(), G_CALLBACK(&GtkApp::on_script_message),
                     this);
    webkit_user_content_manager_register_script_message_handler_in_world(content_, handler.c_str(), world.c_str());
    const std::string allow = std::string(kOrigin) + "/*";
    const gchar* allow_list[] = {allow.c_str(), nullptr};
    const std::string page_script = page_bridge_script(context_.version, settings_.dialogs, settings_.opener);
    WebKitUserScript* page = webkit_user_script_new(page_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    const std::string relay(relay_script());
    WebKitUserScript* relay_user_script = webkit_user_script_new_for_world(
        relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        world.c_str(), allow_list, nullptr);
    webkit_user_content_manager_add_script(content_, relay_user_script);
    webkit_user_content_manager_add_script(content_, page);
    webkit_user_script_unref(relay_user_script);
    webkit_user_script_unref(page);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_user_agent_with_application_details(settings, "VelkorShell", context_.version.c_str());
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                         content_, "settings", settings, "is-controlled-by-automation",
                                         automated ? TRUE : FALSE, nullptr));
    g_object_unref(settings);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkApp::on_decide_policy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(&GtkApp::on_load_changed), this);
    g_signal_connect(view_, "button-press-event", G_CALLBACK(&GtkApp::on_button_press), this);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, config.title.c_str());
    gtk_window_set_default_size(window, config.width, config.height);
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_decorated(window, config.decorations ? TRUE : FALSE);
    gtk_window_set_resizable(window, config.resizable ? TRUE : FALSE);
    gtk_window_set_deletable(window, config.closable ? TRUE : FALSE);
    gtk_window_set_keep_above(window, config.always_on_top ? TRUE : FALSE);
    gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar ? TRUE : FALSE);
    gtk_window_set_accept_focus(window, TRUE);
    gtk_window_set_focus_on_map(window, config.focus ? TRUE : FALSE);
    if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    if (config.maximized) gtk_window_maximize(window);
    if (config.fullscreen) gtk_window_fullscreen(window);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "destroy", G_CALLBACK(&GtkApp::on_window_destroyed), this);
  }

  // --- the page's requests ---

  void handle_page_message(const std::string& text) {
    PageRequest request;
    try {
      request = parse_page_request(text);
    } catch (const BadRequest& e) {
      if (e.id) answer_reject(*e.id, e.what());
      return;
    }
    switch (request.kind) {
      case RequestKind::Invoke:
        return handle_invoke(std::move(request));
      case RequestKind::Listen:
      case RequestKind::Unlisten:
        if (!allowed("event:default")) return answer_reject(request.id, "event listeners are not permitted");
        return handle_listener(request);
      case RequestKind::Window:
        return handle_window_op(request);
      case RequestKind::Confirm:
      case RequestKind::Alert:
        return handle_message_box(request);
      case RequestKind::Open:
        if (settings_.opener && allowed("opener:default")) open_externally(request.name.c_str());
        return;
    }
  }

  void answer_resolve(std::int64_t id, std::string_view value_json) {
    shared_->post_page(shared_->generation.load(), resolve_message(id, value_json));
  }
  void answer_reject(std::int64_t id, std::string_view text) {
    shared_->post_page(shared_->generation.load(), reject_message(id, text));
  }

  void handle_invoke(PageRequest request) {
    const std::uint64_t gen = shared_->generation.load();
    const std::int64_t id = request.id;
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<Shared> weak = shared_;
    Invocation invocation;
    invocation.command = request.name;
    invocation.args = std::move(request.args);
    invocation.resolve = [weak, gen, id, done](std::string compact_json) {
      if (done->exchange(true)) return;
      if (auto shared = weak.lock()) shared->post_page(gen, resolve_message(id, compact_json));
    };
    invocation.reject = [weak, gen, id, done](std::string failure_text) {
      if (done->exchange(true)) return;
      if (auto shared = weak.lock()) shared->post_page(gen, reject_message(id, failure_text));
    };
    const auto reject = invocation.reject;
    bool handled = false;
    try {
      handled = settings_.invoke && settings_.invoke(std::move(invocation));
    } catch (const std::exception& e) {
      return reject(e.what());
    } catch (...) {
      return reject("Command " + request.name + " failed");
    }
    if (!handled) reject("Command " + request.name + " not found");
  }

  void handle_listener(const PageRequest& request) {
    std::lock_guard lock(shared_->listeners_mutex);
    if (request.kind == RequestKind::Listen) {
      const std::int64_t listener = shared_->next_listener++;
      shared_->page_listeners[request.name].insert(listener);
      answer_resolve(request.id, std::to_string(listener));
    } else {
      auto it = shared_->page_listeners.find(request.name);
      if (it != shared_->page_listeners.end()) it->second.erase(request.listener);
      answer_resolve(request.id, "null");
    }
  }

  void handle_window_op(const PageRequest& request) {
    static const std::map<std::string, std::string> kPermission = {
        {"minimize", "window:allow-minimize"},           {"toggleMaximize", "window:allow-toggle-maximize"},
        {"close", "window:allow-close"},                 {"isMaximized", "window:default"},
        {"startDragging", "window:allow-start-dragging"}};
    const std::string& op = request.name;
    if (!allowed(kPermission.at(op))) return answer_reject(request.id, "window." + op + " is not permitted");
    if (window_ == nullptr) return answer_reject(request.id, "the window is gone");
    GtkWindow* window = GTK_WINDOW(window_);
    if (op == "isMaximized") return answer_resolve(request.id, gtk_window_is_maximized(window) ? "true" : "false");
    answer_resolve(request.id, "null");
    if (op == "minimize") {
      gtk_window_iconify(window);
    } else if (op == "toggleMaximize") {
      if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
      } else {
        gtk_window_maximize(window);
      }
    } else if (op == "close") {
      gtk_window_close(window);
    } else if (op == "startDragging" && last_press_ != nullptr) {
      const GdkEventButton& press = last_press_->button;
      gtk_window_begin_move_drag(window, static_cast<gint>(press.button), static_cast<gint>(press.x_root),
                                 static_cast<gint>(press.y_root), press.time);
    }
  }

  void handle_message_box(const PageRequest& request) {
    const bool confirm = request.kind == RequestKind::Confirm;
    if (!settings_.dialogs || !allowed("dialog:default")) {
      if (confirm) answer_reject(request.id, "message boxes are not permitted");
      return;
    }
    GtkWidget* box = gtk_message_dialog_new(window(), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                                            confirm ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK, "%s", request.name.c_str());
    gtk_window_set_title(GTK_WINDOW(box), context_.product_name.c_str());
    struct Pending {
      std::weak_ptr<Shared> shared;
      std::uint64_t generation;
      std::int64_t id;
      bool confirm;
    };
    auto* pending = new Pending{shared_, shared_->generation.load(), request.id, confirm};
    g_signal_connect_data(
        box, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
          auto* p = static_cast<Pending*>(data);
          if (p->confirm) {
            if (auto shared = p->shared.lock()) {
              shared->post_page(p->generation, resolve_message(p->id, response == GTK_RESPONSE_YES ? "true" : "false"));
            }
            p->confirm = false;  // answered once, also if the box is destroyed afterwards
          }
          gtk_widget_destroy(GTK_WIDGET(dialog));
        }),
        pending, [](gpointer data, GClosure*) { delete static_cast<Pending*>(data); }, G_CONNECT_DEFAULT);
    gtk_widget_show(box);
  }

  void on_second_instance(platform::InstanceMessage message) {
    if (settings_.deep_link) {
      const std::vector<std::string> rest(message.args.empty() ? message.args.begin() : message.args.begin() + 1,
                                          message.args.end());
      const auto links = deep_links_in(rest, context_.deep_link_schemes);
      if (!links.empty()) {
        json::Array urls(links.begin(), links.end());
        emit(kDeepLinkEvent, json::to_compact(json::Value(std::move(urls))));
      }
    }
    if (settings_.on_second_instance) settings_.on_second_instance(*this, std::move(message.args), message.cwd);
  }

  // --- GTK and WebKit signals ---

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    std::optional<std::string> body;
    std::string mime = "text/plain";
    if (parsed != nullptr) {
      const char* host = g_uri_get_host(parsed);
      std::string path = g_uri_get_path(parsed);
      if (path.empty() || path == "/") path = "/" + self->context_.windows.front().url;
      if (host != nullptr && std::string_view(host) == "localhost" && self->context_.assets != nullptr) {
        if (const EmbeddedAsset* asset = find_asset(*self->context_.assets, path)) {
          try {
            body = decompress_asset(*asset);
            mime = asset->mime;
          } catch (const std::exception&) {
            body.reset();
          }
        }
      }
      g_uri_unref(parsed);
    }
    const bool found = body.has_value();
    std::string content = found ? std::move(*body) : std::string("Not Found");
    GBytes* bytes = g_bytes_new(content.data(), content.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(content.size()));
    webkit_uri_scheme_response_set_content_type(response, mime.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", mime.c_str());
    soup_message_headers_replace(headers, "Content-Length", std::to_string(content.size()).c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_response_set_status(response, found ? 200 : 404, found ? "OK" : "Not Found");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }

  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    // Only the program's own page, whose top frame alone has the relay, may call the shell.
    const char* current = self->view_ != nullptr ? webkit_web_view_get_uri(self->view_) : nullptr;
    if (current == nullptr || !is_app_uri(current)) return;
    self->handle_page_message(as_text(webkit_javascript_result_get_js_value(result)));
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri != nullptr && self->settings_.opener) open_externally(uri);
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri == nullptr || !may_navigate_to(uri)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
    }
    return FALSE;
  }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    if (event != WEBKIT_LOAD_COMMITTED) return;
    // A new document: answers and listeners of the one before no longer have a page.
    std::lock_guard lock(self->shared_->listeners_mutex);
    self->shared_->generation.fetch_add(1);
    self->shared_->page_listeners.clear();
  }

  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    if (self->last_press_ != nullptr) gdk_event_free(self->last_press_);
    self->last_press_ = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
    return FALSE;
  }

  static void on_window_destroyed(GtkWidget*, gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    self->window_ = nullptr;
    self->view_ = nullptr;
    // The only window has closed: the loop ends.
    self->deliver(RunEvent::ExitRequested);
    gtk_main_quit();
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, self->context_.product_name.c_str());
    unsigned major = 0, minor = 0, micro = 0;
    std::sscanf(self->context_.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                        static_cast<guint64>(micro));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) -> WebKitWebView* {
                       return static_cast<GtkApp*>(d)->view_;
                     }),
                     self);
  }

  Context context_;
  BuilderSettings settings_;
  std::vector<std::string> deep_links_;
  std::unique_ptr<platform::InstanceServer> server_;
  std::shared_ptr<Shared> shared_;
  GtkDialogs dialogs_;
  std::thread::id main_thread_;
  std::set<std::string> permissions_;
  RunHandler on_event_;
  bool ran_ = false;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  GdkEvent* last_press_ = nullptr;
};

// --- dialogs ---

DialogChoice choice_of(GtkFileChooser* chooser) {
  GFile* file = gtk_file_chooser_get_file(chooser);
  if (file == nullptr) return DialogChoice{std::nullopt, "the dialog gave no location"};
  DialogChoice choice;
  if (gchar* path = g_file_get_path(file)) {
    choice.local_path = std::filesystem::path(path);
    g_free(path);
  } else {
    gchar* uri = g_file_get_uri(file);
    choice.error = std::string("the chosen location is not a local file path: ") + (uri != nullptr ? uri : "");
    g_free(uri);
  }
  g_object_unref(file);
  return choice;
}

std::optional<DialogChoice> GtkDialogs::run_chooser(std::function<GtkFileChooserNative*(GtkWindow*)> make) {
  if (app_.on_main_thread()) {
    GtkFileChooserNative* chooser = make(app_.window());
    std::optional<DialogChoice> result;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
      result = choice_of(GTK_FILE_CHOOSER(chooser));
    }
    g_object_unref(chooser);
    return result;
  }
  auto promise = std::make_shared<std::promise<std::optional<DialogChoice>>>();
  auto future = promise->get_future();
  app_.on_main([this, make = std::move(make), promise] {
    GtkFileChooserNative* chooser = make(app_.window());
    auto* held = new std::shared_ptr<std::promise<std::optional<DialogChoice>>>(promise);
    g_signal_connect_data(
        chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
          auto& p = *static_cast<std::shared_ptr<std::promise<std::optional<DialogChoice>>>*>(data);
          std::optional<DialogChoice> result;
          if (response == GTK_RESPONSE_ACCEPT) result = choice_of(GTK_FILE_CHOOSER(dialog));
          try {
            p->set_value(std::move(result));
          } catch (const std::future_error&) {
          }
          g_object_unref(dialog);
        }),
        held, [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<std::promise<std::optional<DialogChoice>>>*>(data); },
        G_CONNECT_DEFAULT);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  });
  return future.get();
}

std::optional<DialogChoice> GtkDialogs::pick_folder(const FolderDialogOptions& options) {
  return run_chooser([options](GtkWindow* parent) {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(options.title.c_str(), parent,
                                                                GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    return chooser;
  });
}

std::optional<DialogChoice> GtkDialogs::save_file(const SaveDialogOptions& options) {
  return run_chooser([options](GtkWindow* parent) {
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(options.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
    if (!options.filter_extensions.empty()) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, options.filter_name.c_str());
      for (const auto& ext : options.filter_extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
      gtk_file_chooser_add_filter(fc, filter);  // takes the floating reference
    }
    if (options.folder) gtk_file_chooser_set_current_folder(fc, options.folder->c_str());
    if (options.file_name) gtk_file_chooser_set_current_name(fc, options.file_name->c_str());
    return chooser;
  });
}

}  // namespace

// --- Builder ---

struct Builder::Impl {
  BuilderSettings settings;
};

Builder::Builder() : impl_(std::make_unique<Impl>()) {}
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;

Builder& Builder::plugin_single_instance(SecondInstanceHandler on_second_instance) {
  impl_->settings.single_instance = true;
  impl_->settings.on_second_instance = std::move(on_second_instance);
  return *this;
}
Builder& Builder::plugin_deep_link() {
  impl_->settings.deep_link = true;
  return *this;
}
Builder& Builder::plugin_dialogs() {
  impl_->settings.dialogs = true;
  return *this;
}
Builder& Builder::plugin_opener() {
  impl_->settings.opener = true;
  return *this;
}
Builder& Builder::setup(SetupHook hook) {
  impl_->settings.setup = std::move(hook);
  return *this;
}
Builder& Builder::invoke_handler(InvokeHandler handler) {
  impl_->settings.invoke = std::move(handler);
  return *this;
}
void Builder::manage_erased(std::type_index type, const char* name, std::shared_ptr<void> value) {
  impl_->settings.states->add(type, name, std::move(value));
}

std::unique_ptr<App> Builder::build(Context context) {
  if (!impl_) throw ShellError("the builder has been moved from");
  if (context.windows.size() != 1) throw ShellError("the application context must have exactly one window");
  if (context.assets == nullptr) throw ShellError("the application context has no page assets");
  BuilderSettings settings = std::move(impl_->settings);
  impl_->settings = BuilderSettings{};

  const platform::InstanceMessage mine = platform::current_instance_message();
  std::unique_ptr<platform::InstanceServer> server;
  if (settings.single_instance) {
    try {
      platform::InstanceClaim claim = platform::claim_single_instance(context.identifier, mine);
      if (claim.status == platform::InstanceStatus::HandedOver) {
        std::fflush(nullptr);
        std::exit(0);
      }
      server = std::move(claim.server);
    } catch (const std::exception& e) {
      throw ShellError(e.what());
    }
  }

  std::vector<std::string> deep_links;
  if (settings.deep_link && mine.args.size() > 1) {
    deep_links = deep_links_in(std::vector<std::string>(mine.args.begin() + 1, mine.args.end()),
                               context.deep_link_schemes);
  }

  g_set_prgname(context.identifier.c_str());
  g_set_application_name(context.product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) throw ShellError("cannot initialise GTK (no display available)");
  return std::make_unique<GtkApp>(std::move(context), std::move(settings), std::move(deep_links), std::move(server));
}

}  // namespace velkor::shell
