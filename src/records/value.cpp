#include <algorithm>

#include "records/json.h"
#include "records/json_writer.h"

namespace velkor::json {

namespace {

[[noreturn]] void wrong_kind(const char* wanted) { throw base::Failure(std::string("json value is not ") + wanted); }

}  // namespace

void write_value(Writer& w, const Value& v) {
  switch (v.kind()) {
    case Kind::Null:
      w.null();
      return;
    case Kind::Bool:
      w.boolean(v.as_bool());
      return;
    case Kind::Int:
      w.integer(v.as_int());
      return;
    case Kind::UInt:
      w.unsigned_integer(v.as_uint());
      return;
    case Kind::Double:
      w.floating(v.as_double());
      return;
    case Kind::String:
      w.string(v.as_string());
      return;
    case Kind::Array: {
      const Array& a = v.as_array();
      w.array_begin();
      for (std::size_t i = 0; i < a.size(); ++i) {
        w.element(i == 0);
        write_value(w, a[i]);
      }
      w.array_end(a.empty());
      return;
    }
    case Kind::Object: {
      const Object& o = v.as_object();
      w.object_begin();
      for (std::size_t i = 0; i < o.size(); ++i) {
        w.member(o[i].first, i == 0);
        write_value(w, o[i].second);
      }
      w.object_end(o.empty());
      return;
    }
  }
}

bool Value::as_bool() const {
  if (const bool* b = std::get_if<bool>(&data_)) return *b;
  wrong_kind("a boolean");
}

std::int64_t Value::as_int() const {
  if (const std::int64_t* i = std::get_if<std::int64_t>(&data_)) return *i;
  wrong_kind("a signed integer");
}

std::uint64_t Value::as_uint() const {
  if (const std::uint64_t* u = std::get_if<std::uint64_t>(&data_)) return *u;
  if (const std::int64_t* i = std::get_if<std::int64_t>(&data_); i && *i >= 0) return static_cast<std::uint64_t>(*i);
  wrong_kind("an unsigned integer");
}

double Value::as_double() const {
  if (const double* d = std::get_if<double>(&data_)) return *d;
  if (const std::int64_t* i = std::get_if<std::int64_t>(&data_)) return static_cast<double>(*i);
  if (const std::uint64_t* u = std::get_if<std::uint64_t>(&data_)) return static_cast<double>(*u);
  wrong_kind("a number");
}

const std::string& Value::as_string() const {
  if (const std::string* s = std::get_if<std::string>(&data_)) return *s;
  wrong_kind("a string");
}
std::string& Value::as_string() {
  if (std::string* s = std::get_if<std::string>(&data_)) return *s;
  wrong_kind("a string");
}
const Array& Value::as_array() const {
  if (const Array* a = std::get_if<Array>(&data_)) return *a;
  wrong_kind("an array");
}
Array& Value::as_array() {
  if (Array* a = std::get_if<Array>(&data_)) return *a;
  wrong_kind("an array");
}
const Object& Value::as_object() const {
  if (const Object* o = std::get_if<Object>(&data_)) return *o;
  wrong_kind("an object");
}
Object& Value::as_object() {
  if (Object* o = std::get_if<Object>(&data_)) return *o;
  wrong_kind("an object");
}

const Value* Value::find(std::string_view key) const noexcept {
  const Object* o = std::get_if<Object>(&data_);
  if (!o) return nullptr;
  for (auto it = o->rbegin(); it != o->rend(); ++it) {
    if (it->first == key) return &it->second;
  }
  return nullptr;
}

bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

std::string to_compact(const Value& v) {
  std::string out;
  Writer w(out, false);
  write_value(w, v);
  return out;
}

std::string to_pretty(const Value& v) {
  std::string out;
  Writer w(out, true);
  write_value(w, v);
  return out;
}

}  // namespace velkor::json
