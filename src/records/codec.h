#pragma once
// The record layer: each record is declared once with VELKOR_RECORD (keys in declaration order) and gets
// its JSON forms from the templates below.

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "records/failure.h"
#include "records/json.h"

namespace velkor::records {

namespace detail {
template <class R, class M>
struct Field {
  std::string_view key;
  M R::*member;
  bool defaulted;
};
template <class R, class M>
constexpr Field<R, M> field(std::string_view key, M R::*member, bool defaulted) {
  return Field<R, M>{key, member, defaulted};
}
}  // namespace detail

// Specialised by VELKOR_RECORD for every record.
template <class T>
struct RecordInfo;

template <class T>
T from_json_text(std::string_view text);
template <class T>
T from_json_value(const json::Value& v);
template <class T>
std::string to_compact_json(const T& v);
template <class T>
std::string to_pretty_json(const T& v);
template <class T>
json::Value to_json_value(const T& v);

template <class T>
T from_json_text(std::string_view) {
  throw Failure("not yet available");
}
template <class T>
T from_json_value(const json::Value&) {
  throw Failure("not yet available");
}
template <class T>
std::string to_compact_json(const T&) {
  throw Failure("not yet available");
}
template <class T>
std::string to_pretty_json(const T&) {
  throw Failure("not yet available");
}
template <class T>
json::Value to_json_value(const T&) {
  throw Failure("not yet available");
}

}  // namespace velkor::records

// Declares the fields of a record, in key order. Use inside namespace velkor::records, after the struct.
#define VELKOR_RECORD_IMPL(Type, sorted, ...)                                        \
  template <>                                                                        \
  struct RecordInfo<Type> {                                                          \
    using R = Type;                                                                  \
    static constexpr std::string_view name = #Type;                                  \
    static constexpr bool sorted_keys = sorted;                                      \
    static constexpr auto fields() { return std::make_tuple(__VA_ARGS__); }          \
  };
#define VELKOR_RECORD(Type, ...) VELKOR_RECORD_IMPL(Type, false, __VA_ARGS__)
// A free-form object: written with its keys in ascending byte order.
#define VELKOR_FREE_FORM(Type, ...) VELKOR_RECORD_IMPL(Type, true, __VA_ARGS__)
#define VELKOR_FIELD(m) ::velkor::records::detail::field(#m, &R::m, false)
// A field that takes its default value when its key is absent (null is still refused).
#define VELKOR_DEFAULTED_FIELD(m) ::velkor::records::detail::field(#m, &R::m, true)
