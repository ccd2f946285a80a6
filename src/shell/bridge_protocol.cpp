#include "shell/bridge_protocol.h"

#include <array>

namespace velkor::shell {
namespace {

constexpr std::array<std::string_view, 5> kWindowOps = {"minimize", "toggleMaximize", "close", "isMaximized",
                                                        "startDragging"};

const std::string& text_member(const json::Value& message, std::string_view key, std::optional<std::int64_t> id) {
  const json::Value* v = message.find(key);
  if (v == nullptr || !v->is_string()) {
    throw BadRequest("bridge message without a text `" + std::string(key) + "`", id);
  }
  return v->as_string();
}

}  // namespace

PageRequest parse_page_request(std::string_view text) {
  json::Value message;
  try {
    message = json::parse(text);
  } catch (const std::exception& e) {
    throw BadRequest(std::string("malformed bridge message: ") + e.what(), std::nullopt);
  }
  if (!message.is_object()) throw BadRequest("malformed bridge message: not an object", std::nullopt);

  std::optional<std::int64_t> id;
  if (const json::Value* v = message.find("id"); v != nullptr && v->is_int() && v->as_int() > 0) id = v->as_int();

  PageRequest request;
  const std::string& kind = text_member(message, "kind", id);
  const bool answered = kind != "alert" && kind != "open";
  if (answered && !id) throw BadRequest("bridge message without an id", std::nullopt);
  request.id = id.value_or(0);

  if (kind == "invoke") {
    request.kind = RequestKind::Invoke;
    request.name = text_member(message, "cmd", id);
    const json::Value* args = message.find("args");
    if (args == nullptr || args->is_null()) {
      request.args = json::Object{};
    } else if (args->is_object()) {
      request.args = *args;
    } else {
      throw BadRequest("the arguments of command " + request.name + " are not an object", id);
    }
  } else if (kind == "listen" || kind == "unlisten") {
    request.kind = kind == "listen" ? RequestKind::Listen : RequestKind::Unlisten;
    request.name = text_member(message, "event", id);
    if (request.kind == RequestKind::Unlisten) {
      const json::Value* listener = message.find("listener");
      if (listener == nullptr || !listener->is_int()) throw BadRequest("unlisten without a listener id", id);
      request.listener = listener->as_int();
    }
  } else if (kind == "window") {
    request.kind = RequestKind::Window;
    request.name = text_member(message, "op", id);
    bool known = false;
    for (const auto op : kWindowOps) known = known || op == request.name;
    if (!known) throw BadRequest("unknown window operation " + request.name, id);
  } else if (kind == "confirm" || kind == "alert") {
    request.kind = kind == "confirm" ? RequestKind::Confirm : RequestKind::Alert;
    request.name = text_member(message, "text", id);
  } else if (kind == "open") {
    request.kind = RequestKind::Open;
    request.name = text_member(message, "url", id);
  } else {
    throw BadRequest("unknown bridge message kind " + kind, id);
  }
  return request;
}

std::string resolve_message(std::int64_t id, std::string_view value_json) {
  return json::to_compact(json::Object{{"kind", "resolve"}, {"id", id}, {"value", value_json}});
}

std::string reject_message(std::int64_t id, std::string_view failure_text) {
  return json::to_compact(json::Object{{"kind", "reject"}, {"id", id}, {"error", failure_text}});
}

std::string event_message(std::string_view event, std::string_view payload_json) {
  return json::to_compact(json::Object{{"kind", "event"}, {"event", event}, {"payload", payload_json}});
}

}  // namespace velkor::shell
