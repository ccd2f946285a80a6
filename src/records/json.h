#pragma once
// A small JSON document model with a strict reader and a writer.
//
// `parse` accepts exactly one RFC 8259 value (white space around it is space, tab, LF and CR only; a
// byte-order mark is not white space) and reports a failure as a ParseError whose text ends with
// " at line L column C". Repeated keys of an object are all kept in document order; readers that need
// map semantics (command arguments) take the last one.
//
// The writers produce the layouts used for every answer and record file: compact (no white space) and
// pretty (two-space indent, LF line breaks, no trailing newline). Object members are written in the order
// they are held.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/failure.h"

namespace velkor::json {

// UInt holds only integers above INT64_MAX; every other integer is an Int.
enum class Kind { Null, Bool, Int, UInt, Double, String, Array, Object };

class Value;
using Array = std::vector<Value>;
using Object = std::vector<std::pair<std::string, Value>>;

class Value {
 public:
  Value() noexcept : data_(nullptr) {}
  Value(std::nullptr_t) noexcept : data_(nullptr) {}
  Value(bool b) noexcept : data_(b) {}
  template <class I,
            std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>, int> = 0>
  Value(I i) noexcept {
    if constexpr (std::is_signed_v<I>) {
      data_ = static_cast<std::int64_t>(i);
    } else if (static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(INT64_MAX)) {
      data_ = static_cast<std::uint64_t>(i);
    } else {
      data_ = static_cast<std::int64_t>(i);
    }
  }
  Value(double d) noexcept : data_(d) {}
  Value(std::string s) noexcept : data_(std::move(s)) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  Value(Array a) noexcept : data_(std::move(a)) {}
  Value(Object o) noexcept : data_(std::move(o)) {}

  Kind kind() const noexcept { return static_cast<Kind>(data_.index()); }
  bool is_null() const noexcept { return kind() == Kind::Null; }
  bool is_bool() const noexcept { return kind() == Kind::Bool; }
  bool is_int() const noexcept { return kind() == Kind::Int; }
  bool is_uint() const noexcept { return kind() == Kind::UInt; }
  bool is_double() const noexcept { return kind() == Kind::Double; }
  bool is_number() const noexcept { return is_int() || is_uint() || is_double(); }
  bool is_string() const noexcept { return kind() == Kind::String; }
  bool is_array() const noexcept { return kind() == Kind::Array; }
  bool is_object() const noexcept { return kind() == Kind::Object; }

  // The accessors throw Failure when the value is of another kind.
  bool as_bool() const;
  std::int64_t as_int() const;    // Int only
  std::uint64_t as_uint() const;  // UInt, or a non-negative Int
  double as_double() const;       // any number
  const std::string& as_string() const;
  std::string& as_string();
  const Array& as_array() const;
  Array& as_array();
  const Object& as_object() const;
  Object& as_object();

  // The member `key` of an object (the last one when the key repeats); nullptr when absent or when this
  // value is not an object.
  const Value* find(std::string_view key) const noexcept;

  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object> data_;
};

// A failure of the text reader; what() is the exact failure text including " at line L column C".
class ParseError : public velkor::base::Failure {
 public:
  ParseError(const std::string& text, std::size_t line, std::size_t column)
      : velkor::base::Failure(text), line_(line), column_(column) {}
  std::size_t line() const noexcept { return line_; }
  std::size_t column() const noexcept { return column_; }

 private:
  std::size_t line_;
  std::size_t column_;
};

// Strict RFC 8259 text → value. Throws ParseError.
Value parse(std::string_view text);

// Compact text: no white space outside strings.
std::string to_compact(const Value& v);

// Pretty text: two-space indent, LF line breaks, no trailing newline.
std::string to_pretty(const Value& v);

}  // namespace velkor::json
