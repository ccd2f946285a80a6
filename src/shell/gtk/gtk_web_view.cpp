// The Linux web view: a WebKitWebView that shows the embedded page from the `velkor-app://localhost/` scheme,
// the relay of the page's bridge (WebKit's script message handler, or the web-process extension's channel
// once the page's process has it), navigation policy and automation. Main thread only.

#include "shell/gtk/gtk_web_view.h"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/utf8.h"
#include "records/json_writer.h"
#include "shell/app_origin.h"
#include "shell/assets.h"
#include "shell/bridge_script.h"
#include "shell/gtk/shared_text.h"

namespace velkor::shell::gtk {
namespace {

constexpr const char* kScheme = kAppScheme.data();  // a literal, so NUL-terminated
constexpr std::string_view kOrigin = kAppOrigin;

// Locations that stay inside the program: its own origin, blank documents and its own blob URLs.
bool may_navigate_to(std::string_view uri) {
  return is_app_uri(uri) || uri.starts_with("about:") || uri.starts_with("data:") ||
         (uri.starts_with("blob:") && is_app_uri(uri.substr(5)));
}

// The folder of the bridge's web-process extension: beside the program in the build tree, below the
// installed program's library folder otherwise. Without it the bridge keeps to the script channels.
std::optional<std::filesystem::path> web_extension_directory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  const std::filesystem::path here = program.parent_path();
  for (const std::filesystem::path& folder : {here / "web-extensions", here / VELKOR_INSTALLED_WEB_EXTENSION_DIR}) {
    if (std::filesystem::is_regular_file(folder / VELKOR_WEB_EXTENSION_FILE, error)) return folder;
  }
  return std::nullopt;
}

class GtkWebView final : public WebView {
 public:
  GtkWebView(GtkShellWindow& window, WebViewEvents& events, const WebViewSetup& setup)
      : window_(window), events_(events), context_(*setup.context), external_links_(setup.external_links) {
    create_view(setup.page_script);
  }

  // The window outlives the view and destroys its widget later: nothing of the widget may call back.
  ~GtkWebView() override {
    if (view_ != nullptr) g_signal_handlers_disconnect_by_data(view_, this);
    if (content_ != nullptr) g_signal_handlers_disconnect_by_data(content_, this);
  }

  std::string_view app_origin() const override { return kOrigin; }

  std::string current_page_address() const override {
    const char* uri = view_ != nullptr ? webkit_web_view_get_uri(view_) : nullptr;
    return uri != nullptr ? uri : "";
  }

  void deliver_to_page(std::vector<std::string> messages) override {
    if (view_ == nullptr) return;
    // Once the page's web process has the bridge's extension, the messages go as bytes through its channel.
    // Otherwise they reach the relay as arguments of one small function, never inside the script's source: a
    // text handed over this way is neither escaped here nor compiled there, and the page parses each JSON
    // text once; the GVariant strings are the messages' own bytes, without a copy. Either way a message must
    // be valid UTF-8, and a GVariant string must hold no NUL; our writer's JSON is both. Should a message ever
    // be otherwise, the whole batch goes as a script of string literals (which mend it), so that the order of
    // the messages is kept.
    const std::string world(kBridgeWorld);
    bool plain = true;
    for (const auto& message : messages) {
      plain = plain && message.find('\0') == std::string::npos && base::is_valid_utf8(message);
    }
    if (!plain) return deliver_as_script(messages);
    static constexpr char kBody[] = "__velkorDeliver(message);";
    for (auto& message : messages) {
      if (extension_ready_ && deliver_through_extension(message)) continue;
      auto* held = new std::string(std::move(message));
      GVariant* text = g_variant_new_from_data(
          G_VARIANT_TYPE_STRING, held->c_str(), held->size() + 1, TRUE,
          [](gpointer bytes) { delete static_cast<std::string*>(bytes); }, held);
      GVariantBuilder arguments;
      g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
      g_variant_builder_add(&arguments, "{sv}", "message", text);
      webkit_web_view_call_async_javascript_function(view_, kBody, static_cast<gssize>(sizeof kBody - 1),
                                                     g_variant_builder_end(&arguments), world.c_str(), nullptr, nullptr,
                                                     &GtkWebView::on_delivered, nullptr);
    }
  }

  // The extension's channel: the message's bytes in a user message (a large one in a memory file), made into
  // a string in the web process and handed to the relay there. False, with the message kept, when no memory
  // file was to be had.
  bool deliver_through_extension(std::string& message) {
    GBytes* bytes = bytes_of(std::move(message));
    const auto [parameters, fds] = pack_text(bytes);
    if (parameters == nullptr) {
      gsize size = 0;
      const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
      message.assign(data, size);
      g_bytes_unref(bytes);
      return false;
    }
    g_bytes_unref(bytes);
    webkit_web_view_send_message_to_page(view_,
                                         webkit_user_message_new_with_fd_list(kDeliverMessage.data(), parameters, fds),
                                         nullptr, nullptr, nullptr);
    if (fds != nullptr) g_object_unref(fds);
    return true;
  }

  void deliver_as_script(const std::vector<std::string>& messages) {
    std::string script;
    for (const auto& message : messages) {
      script += "__velkorDeliver(";
      json::append_escaped_string(script, message);
      script += ");\n";
    }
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

  static void on_delivered(GObject* source, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (value != nullptr) g_object_unref(value);
    g_clear_error(&error);
  }

  void load_page() override {
    if (view_ == nullptr) return;
    webkit_web_view_load_uri(view_, (std::string(kOrigin) + "/" + context_.windows.front().url).c_str());
  }

  void reload_page(std::string page_script) override {
    if (view_ == nullptr) return;
    webkit_user_content_manager_remove_all_scripts(content_);
    add_scripts(page_script);
    load_page();  // in a new web process, which announces its extension again
  }

 private:
  void create_view(const std::string& page_script) {
    const bool automated = std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;

    WebKitWebContext* web_context = webkit_web_context_get_default();
    // Before the first web process starts, which loads the extensions of this folder.
    if (const auto folder = web_extension_directory()) {
      webkit_web_context_set_web_extensions_directory(web_context, folder->c_str());
    }
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    // Not registered as "local": WebKit refuses fetch() of a local scheme's resources to the page itself.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    webkit_web_context_register_uri_scheme(web_context, kScheme, &GtkWebView::on_scheme_request, this, nullptr);
    if (automated) {
      webkit_web_context_set_automation_allowed(web_context, TRUE);
      g_signal_connect(web_context, "automation-started", G_CALLBACK(&GtkWebView::on_automation_started), this);
    }

    content_ = webkit_user_content_manager_new();
    const std::string world(kBridgeWorld);
    const std::string handler(kBridgeHandler);
    g_signal_connect(content_, ("script-message-received::" + handler).c_str(),
                     G_CALLBACK(&GtkWebView::on_script_message), this);
    webkit_user_content_manager_register_script_message_handler_in_world(content_, handler.c_str(), world.c_str());
    add_scripts(page_script);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_user_agent_with_application_details(settings, "VelkorShell", context_.version.c_str());
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                         content_, "settings", settings, "is-controlled-by-automation",
                                         automated ? TRUE : FALSE, nullptr));
    g_object_unref(settings);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkWebView::on_decide_policy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(&GtkWebView::on_load_changed), this);
    g_signal_connect(view_, "button-press-event", G_CALLBACK(&GtkWebView::on_button_press), this);
    g_signal_connect(view_, "user-message-received", G_CALLBACK(&GtkWebView::on_user_message), this);
    g_signal_connect(view_, "script-dialog", G_CALLBACK(&GtkWebView::on_script_dialog), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&GtkWebView::on_web_process_terminated), this);
    // The window owns the widget; the view's pointer goes with it.
    g_signal_connect(view_, "destroy",
                     G_CALLBACK(+[](GtkWidget*, gpointer data) { static_cast<GtkWebView*>(data)->view_ = nullptr; }),
                     this);
    window_.add_view(GTK_WIDGET(view_));
  }

  // The relay in its world and the page script in the page's, at the start of every document of the program.
  void add_scripts(const std::string& page_script) {
    const std::string world(kBridgeWorld);
    const std::string allow = std::string(kOrigin) + "/*";
    const gchar* allow_list[] = {allow.c_str(), nullptr};
    WebKitUserScript* page = webkit_user_script_new(page_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    const std::string relay(relay_script());
    WebKitUserScript* relay_user_script = webkit_user_script_new_for_world(
        relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(),
        allow_list, nullptr);
    webkit_user_content_manager_add_script(content_, relay_user_script);
    webkit_user_content_manager_add_script(content_, page);
    webkit_user_script_unref(relay_user_script);
    webkit_user_script_unref(page);
  }

  // --- WebKit signals ---

  // The page's web process crashed or was killed (an end asked for through the API is ours and not news).
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    self->extension_ready_ = false;
    self->events_.page_process_ended();
  }

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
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
    // The stream reads the decompressed asset itself, without a copy.
    GBytes* bytes = bytes_of(found ? std::move(*body) : std::string("Not Found"));
    const gsize size = g_bytes_get_size(bytes);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_content_type(response, mime.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", mime.c_str());
    soup_message_headers_replace(headers, "Content-Length", std::to_string(size).c_str());
    if (found && takes_content_security_policy(mime)) {
      soup_message_headers_replace(headers, "Content-Security-Policy", std::string(content_security_policy()).c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_response_set_status(response, found ? 200 : 404, found ? "OK" : "Not Found");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }

  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    // The page's text is read in place, without a second copy of a large request.
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (value == nullptr || !jsc_value_is_string(value)) return self->events_.page_message({});
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* data_bytes = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    self->events_.page_message(std::string_view(data_bytes != nullptr ? data_bytes : "", size));
    g_bytes_unref(bytes);
  }

  // The web-process extension's messages: only this view's page sends them, and a request then meets the
  // same checks as one from the message handler.
  static gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    const std::string_view name = webkit_user_message_get_name(message);
    if (name == kReadyMessage) {
      self->extension_ready_ = true;
      return TRUE;
    }
    if (name != kRequestMessage) return FALSE;
    GBytes* text = unpack_text(webkit_user_message_get_parameters(message), webkit_user_message_get_fd_list(message));
    if (text == nullptr) {
      self->events_.page_message({});
      return TRUE;
    }
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(text, &size));
    self->events_.page_message(std::string_view(bytes != nullptr ? bytes : "", size));
    g_bytes_unref(text);
    return TRUE;
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri != nullptr && self->external_links_) open_externally(uri);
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

  // The web view's own script dialogs (the page's prompt) stay WebKit's, which automation can answer, but
  // carry the program's name as their title instead of "JavaScript - <address>". WebKit adds the dialog's
  // widgets right after this handler; the retitle runs next, ahead of drawing (a default-priority source,
  // where an ordinary idle could wait behind the frames of the dialog's first paint and show the old title).
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog*, gpointer data) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer self) -> gboolean {
          auto* backend = static_cast<GtkWebView*>(self);
          if (backend->view_ != nullptr)
            retitle_script_dialogs(GTK_WIDGET(backend->view_), backend->context_.product_name);
          return G_SOURCE_REMOVE;
        },
        data, nullptr);
    return FALSE;  // WebKit shows the dialog
  }

  static void retitle_script_dialogs(GtkWidget* widget, const std::string& title) {
    if (GTK_IS_LABEL(widget)) {
      const gchar* text = gtk_label_get_text(GTK_LABEL(widget));
      if (text != nullptr && g_str_has_prefix(text, "JavaScript - "))
        gtk_label_set_text(GTK_LABEL(widget), title.c_str());
      return;
    }
    if (!GTK_IS_CONTAINER(widget)) return;
    struct Walk {
      const std::string* title;
    } walk{&title};
    gtk_container_forall(
        GTK_CONTAINER(widget),
        +[](GtkWidget* child, gpointer data) { retitle_script_dialogs(child, *static_cast<Walk*>(data)->title); },
        &walk);
  }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    if (event == WEBKIT_LOAD_COMMITTED) self->events_.page_replaced();
  }

  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    static_cast<GtkWebView*>(data)->window_.remember_press(event);
    return FALSE;
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, self->context_.product_name.c_str());
    unsigned major = 0, minor = 0, micro = 0;
    std::sscanf(self->context_.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                        static_cast<guint64>(micro));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) -> WebKitWebView* {
                       return static_cast<GtkWebView*>(d)->view_;
                     }),
                     self);
  }

  GtkShellWindow& window_;
  WebViewEvents& events_;
  const Context& context_;
  bool external_links_;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  bool extension_ready_ = false;  // the page's web process has the bridge's extension
};

}  // namespace

std::unique_ptr<WebView> make_web_view(GtkShellWindow& window, WebViewEvents& events, const WebViewSetup& setup) {
  return std::make_unique<GtkWebView>(window, events, setup);
}

}  // namespace velkor::shell::gtk
