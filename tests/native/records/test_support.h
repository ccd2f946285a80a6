#pragma once

#include <string>
#include <string_view>

#include "records/records.h"

// The failure text of reading `text` as T, or "ok" when it reads.
template <class T>
std::string text_failure(std::string_view text) {
  try {
    (void)velkor::records::from_json_text<T>(text);
    return "ok";
  } catch (const velkor::base::Failure& f) {
    return f.what();
  }
}

// The failure text of reading the parsed document `text` as T, or "ok".
template <class T>
std::string value_failure(std::string_view text) {
  const velkor::json::Value v = velkor::json::parse(text);
  try {
    (void)velkor::records::from_json_value<T>(v);
    return "ok";
  } catch (const velkor::base::Failure& f) {
    return f.what();
  }
}
