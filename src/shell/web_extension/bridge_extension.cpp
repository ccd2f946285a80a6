// The bridge's side in the web process, loaded by WebKit into every web process of the window.
//
// It gives the relay's isolated world `__velkorSend(text)`, which hands a request's text to the shell as the
// bytes of a user message, and `__velkorBegin(id)`, `__velkorPiece(text)` and `__velkorEnd(text)`, through
// which a large request arrives piece by piece, bound to the id its sender made, and goes as one memory file
// (piece_joiner.h); and it hands the shell's messages
// to the relay's `__velkorDeliver` as strings made straight from their bytes. Large texts thus cross between
// the processes as bytes, never as script values (whose conversion in the shell's process costs several times
// more), in one ordered channel each way. Only the top frame of a document of the program's own origin gets
// the functions or a message.

#include <webkit2/webkit-web-extension.h>

#include <string_view>

#include "shell/app_origin.h"
#include "shell/bridge_script.h"
#include "shell/gtk/piece_joiner.h"
#include "shell/gtk/shared_text.h"

namespace {

using velkor::shell::is_app_uri;

WebKitScriptWorld* bridge_world = nullptr;
constexpr const char* kFrameKey = "velkor-bridge-frame";  // the page's current app frame, weakly held

bool is_app_main_frame(WebKitFrame* frame) {
  const char* uri = frame != nullptr ? webkit_frame_get_uri(frame) : nullptr;
  return frame != nullptr && webkit_frame_is_main_frame(frame) && uri != nullptr && is_app_uri(uri);
}

// Answers whether the text went; when not (no memory file to be had), the relay takes the message handler.
gboolean send_request(JSCValue* text, gpointer data) {
  auto* page = static_cast<WebKitWebPage*>(data);
  if (!jsc_value_is_string(text)) return FALSE;
  GBytes* bytes = jsc_value_to_string_as_bytes(text);
  const auto [parameters, fds] = velkor::shell::pack_text(bytes);
  g_bytes_unref(bytes);
  if (parameters == nullptr) return FALSE;
  WebKitUserMessage* message =
      webkit_user_message_new_with_fd_list(velkor::shell::kRequestMessage.data(), parameters, fds);
  if (fds != nullptr) g_object_unref(fds);
  webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
  return TRUE;
}

// Requests in pieces (piece_joiner.h), one joiner a page; a request whose end arrives goes on as its sealed
// memory file. Each call answers whether its event was taken, so that a refused sender learns of it.
using Joiner = velkor::shell::PieceJoiner<>;
constexpr const char* kJoinerKey = "velkor-bridge-pieces";

Joiner& joiner_of(WebKitWebPage* page) {
  auto* joiner = static_cast<Joiner*>(g_object_get_data(G_OBJECT(page), kJoinerKey));
  if (joiner == nullptr) {
    joiner = new Joiner;
    g_object_set_data_full(G_OBJECT(page), kJoinerKey, joiner,
                           [](gpointer data) { delete static_cast<Joiner*>(data); });
  }
  return *joiner;
}

// Calls `use` with the UTF-8 bytes of a string value; false for any other value.
template <class Use>
bool with_bytes(JSCValue* text, Use use) {
  if (!jsc_value_is_string(text)) return false;
  GBytes* bytes = jsc_value_to_string_as_bytes(text);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  const bool taken = use(std::string_view(data != nullptr ? data : "", size));
  g_bytes_unref(bytes);
  return taken;
}

gboolean begin_pieces(JSCValue* id, gpointer data) {
  Joiner& joiner = joiner_of(static_cast<WebKitWebPage*>(data));
  return with_bytes(id, [&](std::string_view text) { return joiner.begin(text); });
}

gboolean send_piece(JSCValue* piece, gpointer data) {
  Joiner& joiner = joiner_of(static_cast<WebKitWebPage*>(data));
  return with_bytes(piece, [&](std::string_view text) { return joiner.piece(text); });
}

gboolean end_pieces(JSCValue* piece, gpointer data) {
  auto* page = static_cast<WebKitWebPage*>(data);
  Joiner& joiner = joiner_of(page);
  int fd = -1;
  with_bytes(piece, [&](std::string_view text) {
    fd = joiner.end(text);
    return fd >= 0;
  });
  if (fd < 0) return FALSE;
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
  WebKitUserMessage* message =
      webkit_user_message_new_with_fd_list(velkor::shell::kRequestMessage.data(), g_variant_new_handle(0), fds);
  g_object_unref(fds);
  webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
  return TRUE;
}

// The frame whose document last got the channel, if it is still there.
WebKitFrame* current_frame(WebKitWebPage* page) {
  auto* held = static_cast<GWeakRef*>(g_object_get_data(G_OBJECT(page), kFrameKey));
  return held != nullptr ? static_cast<WebKitFrame*>(g_weak_ref_get(held)) : nullptr;  // a reference, or null
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  joiner_of(page).clear();  // the document before had the requests still open
  auto* held = g_new0(GWeakRef, 1);
  g_weak_ref_init(held, is_app_main_frame(frame) ? frame : nullptr);
  g_object_set_data_full(G_OBJECT(page), kFrameKey, held, [](gpointer data) {
    g_weak_ref_clear(static_cast<GWeakRef*>(data));
    g_free(data);
  });
  if (!is_app_main_frame(frame)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* send = jsc_value_new_function(context, "__velkorSend", G_CALLBACK(send_request), page, nullptr,
                                          G_TYPE_BOOLEAN, 1, JSC_TYPE_VALUE);
  jsc_context_set_value(context, "__velkorSend", send);
  g_object_unref(send);
  JSCValue* begin = jsc_value_new_function(context, "__velkorBegin", G_CALLBACK(begin_pieces), page, nullptr,
                                           G_TYPE_BOOLEAN, 1, JSC_TYPE_VALUE);
  jsc_context_set_value(context, "__velkorBegin", begin);
  g_object_unref(begin);
  JSCValue* piece = jsc_value_new_function(context, "__velkorPiece", G_CALLBACK(send_piece), page, nullptr,
                                           G_TYPE_BOOLEAN, 1, JSC_TYPE_VALUE);
  jsc_context_set_value(context, "__velkorPiece", piece);
  g_object_unref(piece);
  JSCValue* end = jsc_value_new_function(context, "__velkorEnd", G_CALLBACK(end_pieces), page, nullptr, G_TYPE_BOOLEAN,
                                         1, JSC_TYPE_VALUE);
  jsc_context_set_value(context, "__velkorEnd", end);
  g_object_unref(end);
  g_object_unref(context);
}

gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (std::string_view(webkit_user_message_get_name(message)) != velkor::shell::kDeliverMessage) return FALSE;
  WebKitFrame* frame = current_frame(page);
  GBytes* bytes = is_app_main_frame(frame) ? velkor::shell::unpack_text(webkit_user_message_get_parameters(message),
                                                                        webkit_user_message_get_fd_list(message))
                                           : nullptr;
  if (bytes == nullptr) {
    if (frame != nullptr) g_object_unref(frame);
    return TRUE;
  }
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, bridge_world);
  JSCValue* deliver = jsc_context_get_value(context, "__velkorDeliver");
  if (jsc_value_is_function(deliver)) {
    JSCValue* text = jsc_value_new_string_from_bytes(context, bytes);
    JSCValue* result = jsc_value_function_call(deliver, JSC_TYPE_VALUE, text, G_TYPE_NONE);
    g_object_unref(result);
    g_object_unref(text);
  }
  g_bytes_unref(bytes);
  g_object_unref(deliver);
  g_object_unref(context);
  g_object_unref(frame);
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
  // The shell delivers through this channel once it knows the page has it.
  WebKitUserMessage* ready = webkit_user_message_new(velkor::shell::kReadyMessage.data(), nullptr);
  webkit_web_page_send_message_to_view(page, ready, nullptr, nullptr, nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  bridge_world = webkit_script_world_new_with_name(velkor::shell::kBridgeWorld.data());
  g_signal_connect(bridge_world, "window-object-cleared", G_CALLBACK(on_window_object_cleared), nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
