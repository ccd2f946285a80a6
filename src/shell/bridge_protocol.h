#pragma once
// The messages between the page's bridge script and the shell.
//
// Page → shell, one JSON object per message:
//   {"kind":"invoke","id":n,"cmd":"…","args":{…}}   a command call (args absent or null: an empty object)
//   {"kind":"listen","id":n,"event":"…"}           answers the new listener id
//   {"kind":"unlisten","id":n,"event":"…","listener":k}
//   {"kind":"window","id":n,"op":"minimize|toggleMaximize|close|isMaximized|startDragging"}
//   {"kind":"confirm","id":n,"text":"…"}           answers true or false
//   {"kind":"alert","text":"…"}                     no answer
//   {"kind":"open","url":"…"}                       no answer
// Shell → page, one JSON text that the page parses once (the answer's JSON stands in it as it is, so a large
// answer is copied once and never escaped; the envelope's members come first, so that a page that cannot
// read an answer still finds whose it is):
//   {"kind":"resolve","id":n,"value":<json>}  {"kind":"reject","id":n,"error":"…"}
//   {"kind":"event","event":"…","payload":<json>}

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "records/json.h"

namespace velkor::shell {

enum class RequestKind { Invoke, Listen, Unlisten, Window, Confirm, Alert, Open };

struct PageRequest {
  RequestKind kind = RequestKind::Invoke;
  std::int64_t id = 0;  // absent for alert and open
  std::string name;     // the command, event, window operation, confirm/alert text or URL
  json::Value args;     // invoke: the argument object
  std::int64_t listener = 0;
};

/// A message that is not a request of the bridge; `id` is set when the message carried one.
class BadRequest : public base::Failure {
 public:
  BadRequest(const std::string& text, std::optional<std::int64_t> request_id) : base::Failure(text), id(request_id) {}
  std::optional<std::int64_t> id;
};

/// Reads one page message. Throws BadRequest.
PageRequest parse_page_request(std::string_view text);

std::string resolve_message(std::int64_t id, std::string_view value_json);
/// The same message, made in `value_json`'s own buffer when it has the room.
std::string resolve_message_reusing(std::int64_t id, std::string&& value_json);
std::string reject_message(std::int64_t id, std::string_view failure_text);
std::string event_message(std::string_view event, std::string_view payload_json);

}  // namespace velkor::shell
