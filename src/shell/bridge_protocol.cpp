#include "shell/bridge_protocol.h"

#include <array>
#include <cstring>
#include <vector>

namespace velkor::shell {
namespace {

constexpr std::array<std::string_view, 5> kWindowOps = {"minimize", "toggleMaximize", "close", "isMaximized",
                                                        "startDragging"};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// One member of an object as it stands in the text: its key (decoded when the reader accepts it, as written
/// otherwise) and the raw text of its value, with the value's offset in the scanned text.
struct RawMember {
  std::string key;
  std::string_view value;
  std::size_t offset = 0;
};

/// A structural look at one JSON object that decodes nothing and counts no levels, so that the envelope of a
/// message can be read even when a value inside it is one that the reader refuses (a lone surrogate escape,
/// nesting beyond its limit). False when the text is no object in outline; the reader then says why.
class OutlineScanner {
 public:
  explicit OutlineScanner(std::string_view text) : text_(text) {}

  bool object(std::vector<RawMember>& members) {
    skip_space();
    if (!take('{')) return false;
    skip_space();
    if (take('}')) return at_end();
    for (;;) {
      skip_space();
      const std::size_t key_start = pos_;
      if (!skip_string()) return false;
      RawMember member;
      member.key = decoded_key(text_.substr(key_start, pos_ - key_start));
      skip_space();
      if (!take(':')) return false;
      skip_space();
      member.offset = pos_;
      if (!skip_value()) return false;
      member.value = text_.substr(member.offset, pos_ - member.offset);
      members.push_back(std::move(member));
      skip_space();
      if (take(',')) continue;
      if (take('}')) return at_end();
      return false;
    }
  }

 private:
  static std::string decoded_key(std::string_view raw) {
    try {
      const json::Value key = json::parse(raw);
      if (key.is_string()) return key.as_string();
    } catch (const std::exception&) {
    }
    return std::string(raw);
  }

  bool at_end() {
    skip_space();
    return pos_ == text_.size();
  }
  void skip_space() {
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  }
  bool take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // A string ends at the first quote after an even run of backslashes (escaped backslashes), found with
  // memchr: a mod's file contents are tens of megabytes of string.
  bool skip_string() {
    if (!take('"')) return false;
    for (;;) {
      const void* found = std::memchr(text_.data() + pos_, '"', text_.size() - pos_);
      if (found == nullptr) {
        pos_ = text_.size();
        return false;
      }
      const auto quote = static_cast<std::size_t>(static_cast<const char*>(found) - text_.data());
      std::size_t backslashes = 0;
      while (quote - backslashes > pos_ && text_[quote - backslashes - 1] == '\\') ++backslashes;
      pos_ = quote + 1;
      if (backslashes % 2 == 0) return true;
    }
  }
  bool skip_value() {
    if (pos_ == text_.size()) return false;
    const char first = text_[pos_];
    if (first == '"') return skip_string();
    if (first != '{' && first != '[') {
      const std::size_t start = pos_;
      while (pos_ < text_.size() && !is_space(text_[pos_]) && text_[pos_] != ',' && text_[pos_] != '}' &&
             text_[pos_] != ']') {
        ++pos_;
      }
      return pos_ > start;
    }
    // Brackets are only counted, never checked for pairing: the reader checks the value afterwards.
    std::size_t depth = 0;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '"') {
        if (!skip_string()) return false;
        continue;
      }
      ++pos_;
      if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        return true;
      }
    }
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

/// The reader's text without its " at line L column C" ending.
std::string reader_reason(const json::ParseError& error) {
  std::string text = error.text();
  const std::string position = " at line " + std::to_string(error.line()) + " column " + std::to_string(error.column());
  if (text.size() >= position.size() && text.compare(text.size() - position.size(), position.size(), position) == 0) {
    text.resize(text.size() - position.size());
  }
  return text;
}

/// The byte offset in `text` of a reader's position (line from 1, column in bytes from the line's start).
std::size_t offset_of(std::string_view text, const json::ParseError& error) {
  std::size_t offset = 0;
  for (std::size_t line = 1; line < error.line() && offset < text.size(); ++offset) {
    if (text[offset] == '\n') ++line;
  }
  return offset + error.column();
}

const RawMember* find_member(const std::vector<RawMember>& members, std::string_view key) {
  const RawMember* found = nullptr;
  for (const auto& member : members) {
    if (member.key == key) found = &member;  // the last one, as the document model's find does
  }
  return found;
}

/// The value of an envelope member as the reader reads it; nullopt when it is absent.
std::optional<json::Value> member_value(const std::vector<RawMember>& members, std::string_view key,
                                        std::optional<std::int64_t> id) {
  const RawMember* member = find_member(members, key);
  if (member == nullptr) return std::nullopt;
  try {
    return json::parse(member->value);
  } catch (const json::ParseError& error) {
    throw BadRequest("malformed bridge message: " + reader_reason(error), id);
  }
}

std::string text_member(const std::vector<RawMember>& members, std::string_view key, std::optional<std::int64_t> id) {
  const std::optional<json::Value> v = member_value(members, key, id);
  if (!v || !v->is_string()) throw BadRequest("bridge message without a text `" + std::string(key) + "`", id);
  return v->as_string();
}

/// The arguments of a call, read on their own (the arguments object is the reader's first level). A value the
/// reader refuses fails the call with the reader's text, naming the argument it stands in when there is one.
json::Value read_arguments(const RawMember* args, const std::string& command, std::int64_t id) {
  if (args == nullptr) return json::Object{};
  json::Value value;
  try {
    value = json::parse(args->value);
  } catch (const json::ParseError& error) {
    const std::size_t at = offset_of(args->value, error);
    std::vector<RawMember> members;
    OutlineScanner(args->value).object(members);
    for (const auto& member : members) {
      if (at >= member.offset && at <= member.offset + member.value.size()) {
        throw BadRequest("invalid args `" + member.key + "` for command `" + command + "`: " + reader_reason(error),
                         id);
      }
    }
    throw BadRequest("invalid args for command `" + command + "`: " + reader_reason(error), id);
  }
  if (value.is_null()) return json::Object{};
  if (!value.is_object()) throw BadRequest("the arguments of command " + command + " are not an object", id);
  return value;
}

}  // namespace

PageRequest parse_page_request(std::string_view text) {
  // The envelope is read member by member, so that a message is answered under its id even when its arguments
  // cannot be read.
  std::vector<RawMember> members;
  if (!OutlineScanner(text).object(members)) {
    try {
      json::parse(text);
    } catch (const std::exception& e) {
      throw BadRequest(std::string("malformed bridge message: ") + e.what(), std::nullopt);
    }
    throw BadRequest("malformed bridge message: not an object", std::nullopt);
  }

  std::optional<std::int64_t> id;
  try {
    if (const auto v = member_value(members, "id", std::nullopt); v && v->is_int() && v->as_int() > 0) {
      id = v->as_int();
    }
  } catch (const BadRequest&) {
    // An unreadable id is no id.
  }

  PageRequest request;
  const std::string kind = text_member(members, "kind", id);
  const bool answered = kind != "alert" && kind != "open";
  if (answered && !id) throw BadRequest("bridge message without an id", std::nullopt);
  request.id = id.value_or(0);

  if (kind == "invoke") {
    request.kind = RequestKind::Invoke;
    request.name = text_member(members, "cmd", id);
    request.args = read_arguments(find_member(members, "args"), request.name, request.id);
  } else if (kind == "listen" || kind == "unlisten") {
    request.kind = kind == "listen" ? RequestKind::Listen : RequestKind::Unlisten;
    request.name = text_member(members, "event", id);
    if (request.kind == RequestKind::Unlisten) {
      const std::optional<json::Value> listener = member_value(members, "listener", id);
      if (!listener || !listener->is_int()) throw BadRequest("unlisten without a listener id", id);
      request.listener = listener->as_int();
    }
  } else if (kind == "window") {
    request.kind = RequestKind::Window;
    request.name = text_member(members, "op", id);
    bool known = false;
    for (const auto op : kWindowOps) known = known || op == request.name;
    if (!known) throw BadRequest("unknown window operation " + request.name, id);
  } else if (kind == "confirm" || kind == "alert") {
    request.kind = kind == "confirm" ? RequestKind::Confirm : RequestKind::Alert;
    request.name = text_member(members, "text", id);
  } else if (kind == "open") {
    request.kind = RequestKind::Open;
    request.name = text_member(members, "url", id);
  } else {
    throw BadRequest("unknown bridge message kind " + kind, id);
  }
  return request;
}

namespace {
std::string resolve_head(std::int64_t id) { return R"({"kind":"resolve","id":)" + std::to_string(id) + R"(,"value":)"; }
}  // namespace

std::string resolve_message(std::int64_t id, std::string_view value_json) {
  std::string message = resolve_head(id);
  message.reserve(message.size() + value_json.size() + 1);
  message += value_json;
  message += '}';
  return message;
}

std::string resolve_message_reusing(std::int64_t id, std::string&& value_json) {
  const std::string head = resolve_head(id);
  // In the value's own buffer when it has the room (a grown string mostly has): no second copy of a large
  // answer beside the first.
  if (value_json.capacity() - value_json.size() < head.size() + 1) {
    return resolve_message(id, std::string_view(value_json));
  }
  value_json.insert(0, head);
  value_json += '}';
  return std::move(value_json);
}

std::string reject_message(std::int64_t id, std::string_view failure_text) {
  return json::to_compact(json::Object{{"kind", "reject"}, {"id", id}, {"error", failure_text}});
}

std::string event_message(std::string_view event, std::string_view payload_json) {
  std::string message = json::to_compact(json::Object{{"kind", "event"}, {"event", event}});
  message.pop_back();  // the closing brace
  message.reserve(message.size() + 12 + payload_json.size());
  message += R"(,"payload":)";
  message += payload_json;
  message += '}';
  return message;
}

}  // namespace velkor::shell
