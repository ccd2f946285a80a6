#pragma once
// The record layer. Each record is declared once with VELKOR_RECORD (its fields in key order); the
// templates below give it its JSON forms:
//   from_json_text<T>(text)   strict text reading; failures carry " at line L column C"
//   from_json_value<T>(value) reading from a parsed document (members visited in ascending key order,
//                             the last of repeated keys wins); failures without position. Given an
//                             rvalue document, its texts are moved into the record, not copied.
//   to_compact_json<T>(v), to_pretty_json<T>(v), to_json_value<T>(v)
// They also serve std::string, bool, the integer types, double, std::optional, std::vector,
// std::map<std::string, std::string> (a free-form object of texts) and json::Value.
//
// Reading, in both forms: unknown keys are skipped, an absent optional gives no value, an absent
// defaulted field keeps its default, and the first absent required key in declaration order fails.
// Writing: every field in declaration order (free-form objects in byte order of their keys), an empty optional
// as null unless it is declared with VELKOR_OMITTED_FIELD, whose key is then left out.
// A record is also read from an array holding its values in declaration order.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "records/json.h"
#include "records/json_reader.h"
#include "records/json_writer.h"

namespace velkor::records {

namespace detail {

// Set while a document handed over as an rvalue is read: its texts (and free-form values) are moved out of it
// instead of copied. A large payload holds tens of megabytes of texts that are read once.
inline thread_local bool tl_take_texts = false;

/// The text of `v`, moved out of it when the document being read is the reader's own.
inline void take_text(const json::Value& v, std::string& out) {
  if (tl_take_texts) {
    out = std::move(const_cast<std::string&>(v.as_string()));
  } else {
    out = v.as_string();
  }
}

template <class R, class M>
struct Field {
  using Member = M;
  std::string_view key;
  M R::*member;
  bool defaulted;
  bool omitted_when_empty = false;  // an optional whose key is left out of what is written when it holds nothing
};
template <class R, class M>
constexpr Field<R, M> field(std::string_view key, M R::*member, bool defaulted, bool omitted_when_empty = false) {
  return Field<R, M>{key, member, defaulted, omitted_when_empty};
}

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

[[noreturn]] void value_invalid_type(const json::Value& v, std::string_view expected);
std::string invalid_length_text(std::size_t index, std::string_view record, std::size_t fields);
std::string fewer_elements_text(std::size_t length);
std::string missing_field_text(std::string_view key);
std::string duplicate_field_text(std::string_view key);
// Fits a number into [min, max]; otherwise gives the failure text ("invalid type" for a floating-point
// number, "invalid value" for an integer out of range).
bool fit_signed(const json::Number& n, std::int64_t min, std::int64_t max, std::string_view expected, std::int64_t& out,
                std::string& failure);
bool fit_unsigned(const json::Number& n, std::string_view expected, std::uint64_t& out, std::string& failure);

inline bool starts_number(int c) { return c == '-' || (c >= '0' && c <= '9'); }

}  // namespace detail

// Specialised by VELKOR_RECORD for every record.
template <class T>
struct RecordInfo;

template <class T>
concept Record = requires {
  RecordInfo<T>::name;
};

// The JSON form of one C++ type.
template <class T>
struct Codec;

template <>
struct Codec<std::string> {
  static std::string_view expected() { return "a string"; }
  static void read_text(json::TextReader& r, std::string& out) {
    if (r.peek() == '"') {
      r.read_string(out);
    } else {
      r.invalid_type(expected());
    }
  }
  static void read_value(const json::Value& v, std::string& out) {
    if (!v.is_string()) detail::value_invalid_type(v, expected());
    detail::take_text(v, out);
  }
  static void write(json::Writer& w, const std::string& v) { w.string(v); }
  static json::Value to_value(const std::string& v) { return json::Value(v); }
};

// A string that is checked where it stands, as a std::string would be read, and not kept: for reading a
// record's outline without its bulk (the same texts for the same faults).
struct UnkeptString {
  bool operator==(const UnkeptString&) const = default;
};

template <>
struct Codec<UnkeptString> {
  static std::string_view expected() { return Codec<std::string>::expected(); }
  static void read_text(json::TextReader& r, UnkeptString&) {
    if (r.peek() == '"') {
      r.skip_value();  // the whole string grammar and its UTF-8, as read_string checks them
    } else {
      r.invalid_type(expected());
    }
  }
  static void read_value(const json::Value& v, UnkeptString&) {
    if (!v.is_string()) detail::value_invalid_type(v, expected());
  }
  static void write(json::Writer& w, const UnkeptString&) { w.string(""); }
  static json::Value to_value(const UnkeptString&) { return json::Value(""); }
};

template <>
struct Codec<bool> {
  static std::string_view expected() { return "a boolean"; }
  static void read_text(json::TextReader& r, bool& out) {
    const int c = r.peek();
    if (c == 't' || c == 'f') {
      out = r.read_bool();
    } else {
      r.invalid_type(expected());
    }
  }
  static void read_value(const json::Value& v, bool& out) {
    if (!v.is_bool()) detail::value_invalid_type(v, expected());
    out = v.as_bool();
  }
  static void write(json::Writer& w, bool v) { w.boolean(v); }
  static json::Value to_value(bool v) { return json::Value(v); }
};

template <class I>
struct SignedCodec {
  static std::string_view expected() { return sizeof(I) == 4 ? "i32" : "i64"; }
  static void fit(const json::Number& n, I& out, auto&& fail) {
    std::int64_t v = 0;
    std::string failure;
    if (!detail::fit_signed(n, std::numeric_limits<I>::min(), std::numeric_limits<I>::max(), expected(), v, failure)) {
      fail(failure);
    }
    out = static_cast<I>(v);
  }
  static void read_text(json::TextReader& r, I& out) {
    if (!detail::starts_number(r.peek())) r.invalid_type(expected());
    fit(r.read_number(), out, [&](const std::string& f) { r.fail_consumed(f); });
  }
  static void read_value(const json::Value& v, I& out) {
    if (!v.is_number()) detail::value_invalid_type(v, expected());
    fit(json::number_of(v), out, [](const std::string& f) { throw base::Failure(f); });
  }
  static void write(json::Writer& w, I v) { w.integer(v); }
  static json::Value to_value(I v) { return json::Value(v); }
};
template <>
struct Codec<std::int32_t> : SignedCodec<std::int32_t> {};
template <>
struct Codec<std::int64_t> : SignedCodec<std::int64_t> {};

template <>
struct Codec<std::uint64_t> {
  static std::string_view expected() { return "u64"; }
  static void read_text(json::TextReader& r, std::uint64_t& out) {
    if (!detail::starts_number(r.peek())) r.invalid_type(expected());
    std::string failure;
    if (!detail::fit_unsigned(r.read_number(), expected(), out, failure)) r.fail_consumed(failure);
  }
  static void read_value(const json::Value& v, std::uint64_t& out) {
    if (!v.is_number()) detail::value_invalid_type(v, expected());
    std::string failure;
    if (!detail::fit_unsigned(json::number_of(v), expected(), out, failure)) throw base::Failure(failure);
  }
  static void write(json::Writer& w, std::uint64_t v) { w.unsigned_integer(v); }
  static json::Value to_value(std::uint64_t v) { return json::Value(v); }
};

template <>
struct Codec<double> {
  static std::string_view expected() { return "f64"; }
  static double as_double(const json::Number& n) {
    switch (n.kind) {
      case json::Number::Kind::U64:
        return static_cast<double>(n.u);
      case json::Number::Kind::I64:
        return static_cast<double>(n.i);
      case json::Number::Kind::F64:
        break;
    }
    return n.d;
  }
  static void read_text(json::TextReader& r, double& out) {
    if (!detail::starts_number(r.peek())) r.invalid_type(expected());
    out = as_double(r.read_number());
  }
  static void read_value(const json::Value& v, double& out) {
    if (!v.is_number()) detail::value_invalid_type(v, expected());
    out = v.as_double();
  }
  // A value that is not finite is written null.
  static void write(json::Writer& w, double v) { w.floating(v); }
  static json::Value to_value(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(nullptr); }
};

template <class X>
struct Codec<std::optional<X>> {
  static std::string_view expected() { return Codec<X>::expected(); }
  static void read_text(json::TextReader& r, std::optional<X>& out) {
    if (r.peek() == 'n') {
      r.read_null();
      out.reset();
    } else {
      out.emplace();
      Codec<X>::read_text(r, *out);
    }
  }
  static void read_value(const json::Value& v, std::optional<X>& out) {
    if (v.is_null()) {
      out.reset();
    } else {
      out.emplace();
      Codec<X>::read_value(v, *out);
    }
  }
  static void write(json::Writer& w, const std::optional<X>& v) {
    if (v) {
      Codec<X>::write(w, *v);
    } else {
      w.null();
    }
  }
  static json::Value to_value(const std::optional<X>& v) { return v ? Codec<X>::to_value(*v) : json::Value(nullptr); }
};

template <class X>
struct Codec<std::vector<X>> {
  static std::string_view expected() { return "a sequence"; }
  static void read_text(json::TextReader& r, std::vector<X>& out) {
    if (r.peek() != '[') r.invalid_type(expected());
    r.enter();
    out.clear();
    bool first = true;
    while (r.next_element(first)) {
      out.emplace_back();
      Codec<X>::read_text(r, out.back());
    }
    r.close();
  }
  static void read_value(const json::Value& v, std::vector<X>& out) {
    if (!v.is_array()) detail::value_invalid_type(v, expected());
    const json::Array& a = v.as_array();
    out.clear();
    out.reserve(a.size());
    for (const json::Value& e : a) {
      out.emplace_back();
      Codec<X>::read_value(e, out.back());
    }
  }
  static void write(json::Writer& w, const std::vector<X>& v) {
    w.array_begin();
    for (std::size_t i = 0; i < v.size(); ++i) {
      w.element(i == 0);
      Codec<X>::write(w, v[i]);
    }
    w.array_end(v.empty());
  }
  static json::Value to_value(const std::vector<X>& v) {
    json::Array a;
    a.reserve(v.size());
    for (const X& e : v) a.push_back(Codec<X>::to_value(e));
    return json::Value(std::move(a));
  }
};

// A free-form object of texts, written with its keys in ascending byte order; a repeated key keeps its
// last value.
template <>
struct Codec<std::map<std::string, std::string>> {
  using Map = std::map<std::string, std::string>;
  static std::string_view expected() { return "a map"; }
  static void read_text(json::TextReader& r, Map& out) {
    if (r.peek() != '{') r.invalid_type(expected());
    r.enter();
    out.clear();
    bool first = true;
    while (r.next_key(first)) {
      std::string key(r.read_key());
      r.expect_colon();
      Codec<std::string>::read_text(r, out[key]);
    }
    r.close();
  }
  static void read_value(const json::Value& v, Map& out) {
    if (!v.is_object()) detail::value_invalid_type(v, expected());
    out.clear();
    for (const auto& [k, e] : v.as_object()) Codec<std::string>::read_value(e, out[k]);
  }
  static void write(json::Writer& w, const Map& v) {
    w.object_begin();
    bool first = true;
    for (const auto& [k, e] : v) {
      w.member(k, first);
      first = false;
      w.string(e);
    }
    w.object_end(v.empty());
  }
  static json::Value to_value(const Map& v) {
    json::Object o;
    for (const auto& [k, e] : v) o.emplace_back(k, json::Value(e));
    return json::Value(std::move(o));
  }
};

template <>
struct Codec<json::Value> {
  static std::string_view expected() { return "any value"; }
  static void read_text(json::TextReader& r, json::Value& out) { out = r.read_value(); }
  static void read_value(const json::Value& v, json::Value& out) {
    if (detail::tl_take_texts) {
      out = std::move(const_cast<json::Value&>(v));
    } else {
      out = v;
    }
  }
  static void write(json::Writer& w, const json::Value& v) { json::write_value(w, v); }
  static json::Value to_value(const json::Value& v) { return v; }
};

namespace detail {
template <class T>
inline constexpr auto fields_of = RecordInfo<T>::fields();
template <class T>
using FieldTuple = std::remove_const_t<decltype(fields_of<T>)>;
}  // namespace detail

template <Record T>
struct Codec<T> {
  using Info = RecordInfo<T>;
  static constexpr const auto& fields = detail::fields_of<T>;
  static constexpr std::size_t N = std::tuple_size_v<detail::FieldTuple<T>>;
  using Indices = std::make_index_sequence<N>;
  static_assert(N <= 64, "too many fields for the seen-set");

  static std::string_view expected() {
    static const std::string text = "struct " + std::string(Info::name);
    return text;
  }

  template <std::size_t I>
  using MemberOf = typename std::tuple_element_t<I, detail::FieldTuple<T>>::Member;

  template <std::size_t I>
  static constexpr bool required() {
    return !detail::is_optional<MemberOf<I>>::value && !std::get<I>(fields).defaulted;
  }

  template <std::size_t... I>
  static int find_field(std::string_view key, std::index_sequence<I...>) {
    int found = -1;
    (void)((std::get<I>(fields).key == key ? (found = static_cast<int>(I), true) : false) || ...);
    return found;
  }
  static int find_field(std::string_view key) { return find_field(key, Indices{}); }

  // Field indices in ascending byte order of their keys.
  static const std::array<std::size_t, N>& sorted_order() {
    static const std::array<std::size_t, N> order = [] {
      std::array<std::size_t, N> o{};
      std::array<std::string_view, N> keys{};
      [&]<std::size_t... I>(std::index_sequence<I...>) { ((keys[I] = std::get<I>(fields).key), ...); }
      (Indices{});
      for (std::size_t i = 0; i < N; ++i) o[i] = i;
      std::sort(o.begin(), o.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
      return o;
    }();
    return order;
  }

  template <std::size_t I>
  static void read_field_text(json::TextReader& r, T& out) {
    Codec<MemberOf<I>>::read_text(r, out.*(std::get<I>(fields).member));
  }
  template <std::size_t... I>
  static void read_field_text(std::size_t idx, json::TextReader& r, T& out, std::index_sequence<I...>) {
    (void)((idx == I ? (read_field_text<I>(r, out), true) : false) || ...);
  }

  template <std::size_t I>
  static void read_field_value(const json::Value& v, T& out) {
    Codec<MemberOf<I>>::read_value(v, out.*(std::get<I>(fields).member));
  }
  template <std::size_t... I>
  static void read_field_value(std::size_t idx, const json::Value& v, T& out, std::index_sequence<I...>) {
    (void)((idx == I ? (read_field_value<I>(v, out), true) : false) || ...);
  }

  // The first required field not present, in declaration order; N when none is missing.
  template <std::size_t... I>
  static std::size_t first_missing(std::uint64_t seen, std::index_sequence<I...>) {
    std::size_t missing = N;
    (void)(((required<I>() && !(seen & (std::uint64_t{1} << I))) ? (missing = I, true) : false) || ...);
    return missing;
  }

  template <std::size_t... I>
  static std::string_view key_at(std::size_t idx, std::index_sequence<I...>) {
    std::string_view k;
    (void)((idx == I ? (k = std::get<I>(fields).key, true) : false) || ...);
    return k;
  }

  static void read_text(json::TextReader& r, T& out) {
    const int c = r.peek();
    if (c == '{') {
      r.enter();
      std::uint64_t seen = 0;
      bool first = true;
      while (r.next_key(first)) {
        const std::string_view key = r.read_key();
        const int idx = find_field(key);
        if (idx < 0) {
          r.expect_colon();
          r.skip_value();
          continue;
        }
        const std::uint64_t bit = std::uint64_t{1} << idx;
        if (seen & bit) r.fail_consumed(detail::duplicate_field_text(key));
        seen |= bit;
        r.expect_colon();
        read_field_text(static_cast<std::size_t>(idx), r, out, Indices{});
      }
      r.close();
      const std::size_t missing = first_missing(seen, Indices{});
      if (missing != N) r.fail_consumed(detail::missing_field_text(key_at(missing, Indices{})));
    } else if (c == '[') {
      r.enter();
      bool first = true;
      [&]<std::size_t... I>(std::index_sequence<I...>) { (read_element_text<I>(r, out, first), ...); }
      (Indices{});
      r.end_array();
    } else {
      r.invalid_type(expected());
    }
  }

  template <std::size_t I>
  static void read_element_text(json::TextReader& r, T& out, bool& first) {
    if (!r.next_element(first)) {
      // A defaulted field may end an array early (one added to a record later): it keeps its default.
      if (std::get<I>(fields).defaulted) return;
      r.close();
      r.fail_consumed(detail::invalid_length_text(I, Info::name, N));
    }
    read_field_text<I>(r, out);
  }

  static void read_value(const json::Value& v, T& out) {
    if (v.is_object()) {
      const json::Value* given[N] = {};
      for (const auto& [key, member] : v.as_object()) {
        const int idx = find_field(key);
        if (idx >= 0) given[idx] = &member;  // the last of repeated keys wins
      }
      std::uint64_t seen = 0;
      for (const std::size_t idx : sorted_order()) {
        if (!given[idx]) continue;
        seen |= std::uint64_t{1} << idx;
        read_field_value(idx, *given[idx], out, Indices{});
      }
      const std::size_t missing = first_missing(seen, Indices{});
      if (missing != N) throw base::Failure(detail::missing_field_text(key_at(missing, Indices{})));
    } else if (v.is_array()) {
      const json::Array& a = v.as_array();
      [&]<std::size_t... I>(std::index_sequence<I...>) { (read_element_value<I>(a, out), ...); }
      (Indices{});
      if (a.size() > N) throw base::Failure(detail::fewer_elements_text(a.size()));
    } else {
      detail::value_invalid_type(v, expected());
    }
  }

  template <std::size_t I>
  static void read_element_value(const json::Array& a, T& out) {
    if (I >= a.size()) {
      if (std::get<I>(fields).defaulted) return;
      throw base::Failure(detail::invalid_length_text(I, Info::name, N));
    }
    read_field_value<I>(a[I], out);
  }

  template <std::size_t I>
  static bool left_out(const T& v) {
    if constexpr (detail::is_optional<MemberOf<I>>::value) {
      return std::get<I>(fields).omitted_when_empty && !(v.*(std::get<I>(fields).member)).has_value();
    } else {
      return false;
    }
  }

  // `first` is true until a member is written.
  template <std::size_t I>
  static void write_field(json::Writer& w, const T& v, bool& first) {
    if (left_out<I>(v)) return;
    w.member(std::get<I>(fields).key, first);
    first = false;
    Codec<MemberOf<I>>::write(w, v.*(std::get<I>(fields).member));
  }
  template <std::size_t... I>
  static void write_field(std::size_t idx, json::Writer& w, const T& v, bool& first, std::index_sequence<I...>) {
    (void)((idx == I ? (write_field<I>(w, v, first), true) : false) || ...);
  }

  static void write(json::Writer& w, const T& v) {
    w.object_begin();
    bool first = true;
    if constexpr (Info::sorted_keys) {
      for (const std::size_t idx : sorted_order()) write_field(idx, w, v, first, Indices{});
    } else {
      [&]<std::size_t... I>(std::index_sequence<I...>) { (write_field<I>(w, v, first), ...); }
      (Indices{});
    }
    w.object_end(first);
  }

  template <std::size_t I>
  static void field_value(json::Object& o, const T& v) {
    if (left_out<I>(v)) return;
    o.emplace_back(std::string(std::get<I>(fields).key), Codec<MemberOf<I>>::to_value(v.*(std::get<I>(fields).member)));
  }
  template <std::size_t... I>
  static void field_value(std::size_t idx, json::Object& o, const T& v, std::index_sequence<I...>) {
    (void)((idx == I ? (field_value<I>(o, v), true) : false) || ...);
  }

  static json::Value to_value(const T& v) {
    json::Object o;
    o.reserve(N);
    if constexpr (Info::sorted_keys) {
      for (const std::size_t idx : sorted_order()) field_value(idx, o, v, Indices{});
    } else {
      [&]<std::size_t... I>(std::index_sequence<I...>) { (field_value<I>(o, v), ...); }
      (Indices{});
    }
    return json::Value(std::move(o));
  }
};

template <class T>
T from_json_text(std::string_view text) {
  json::TextReader r(text);
  T out{};
  Codec<T>::read_text(r, out);
  r.finish();
  return out;
}

namespace detail {

/// Sets whether texts are taken for the reading of one document, and restores the setting after it.
class TakingTexts {
 public:
  explicit TakingTexts(bool take) : before_(std::exchange(tl_take_texts, take)) {}
  ~TakingTexts() { tl_take_texts = before_; }
  TakingTexts(const TakingTexts&) = delete;
  TakingTexts& operator=(const TakingTexts&) = delete;

 private:
  bool before_;
};

}  // namespace detail

template <class T>
T from_json_value(const json::Value& v) {
  // A const document is never moved from, also when it is read in the middle of the reading of an owned one.
  const detail::TakingTexts copying(false);
  T out{};
  Codec<T>::read_value(v, out);
  return out;
}

/// Reads `v` as from_json_value does, moving its texts into the record: `v` is left with emptied texts, also
/// when the reading fails part of the way.
template <class T>
T from_json_value(json::Value&& v) {
  const detail::TakingTexts taking(true);
  T out{};
  Codec<T>::read_value(v, out);
  return out;
}

template <class T>
std::string to_compact_json(const T& v) {
  return json::write_text(
      false, [](json::Writer& w, const void* p) { Codec<T>::write(w, *static_cast<const T*>(p)); }, &v);
}

template <class T>
std::string to_pretty_json(const T& v) {
  return json::write_text(
      true, [](json::Writer& w, const void* p) { Codec<T>::write(w, *static_cast<const T*>(p)); }, &v);
}

/// Streams the pretty text of `v` into `sink` (the same bytes as to_pretty_json).
template <class T>
void write_pretty_json(json::Sink& sink, const T& v) {
  json::Writer w(sink, true);
  Codec<T>::write(w, v);
  w.finish();
}

template <class T>
json::Value to_json_value(const T& v) {
  return Codec<T>::to_value(v);
}

}  // namespace velkor::records

// Declares the fields of a record, in key order. Use inside namespace velkor::records, after the struct.
#define VELKOR_RECORD_IMPL(Type, type_name, sorted, ...)                    \
  template <>                                                               \
  struct RecordInfo<Type> {                                                 \
    using R = Type;                                                         \
    static constexpr std::string_view name = type_name;                     \
    static constexpr bool sorted_keys = sorted;                             \
    static constexpr auto fields() { return std::make_tuple(__VA_ARGS__); } \
  };
#define VELKOR_RECORD(Type, ...) VELKOR_RECORD_IMPL(Type, #Type, false, __VA_ARGS__)
// A record read under another record's name (an outline of it), so that its texts are that record's.
#define VELKOR_RECORD_NAMED(Type, type_name, ...) VELKOR_RECORD_IMPL(Type, type_name, false, __VA_ARGS__)
// A free-form object: written with its keys in ascending byte order.
#define VELKOR_FREE_FORM(Type, ...) VELKOR_RECORD_IMPL(Type, #Type, true, __VA_ARGS__)
#define VELKOR_FIELD(m) ::velkor::records::detail::field(#m, &R::m, false)
// A field that keeps its default value when its key is absent (null is still refused).
#define VELKOR_DEFAULTED_FIELD(m) ::velkor::records::detail::field(#m, &R::m, true)
// An optional field whose key is left out when it holds no value (read as any optional: absent or null is none).
#define VELKOR_OMITTED_FIELD(m) ::velkor::records::detail::field(#m, &R::m, false, true)
