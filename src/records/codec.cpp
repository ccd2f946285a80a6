/*
 * Holds the non-template half of record reading: failure texts and number range checks that the
 * Codec templates call. Apart from value_invalid_type, which throws, these functions hand their
 * text back, so the text reader can pass it to fail_consumed while the document reader throws it
 * as base::Failure.
 */
#include "records/codec.h"

namespace velkor::records::detail {

void value_invalid_type(const json::Value& v, std::string_view expected) {
  std::string text = "invalid type: ";
  text += json::found_text(v);
  text += ", expected ";
  text += expected;
  throw base::Failure(text);
}

// `index` is the first position without an element: an array of one for a record of two fields
// gives "invalid length 1, expected struct ... with 2 elements".
std::string invalid_length_text(std::size_t index, std::string_view record, std::size_t fields) {
  std::string text = "invalid length " + std::to_string(index) + ", expected struct ";
  text += record;
  text += " with " + std::to_string(fields) + (fields == 1 ? " element" : " elements");
  return text;
}

std::string fewer_elements_text(std::size_t length) {
  return "invalid length " + std::to_string(length) + ", expected fewer elements in array";
}

std::string missing_field_text(std::string_view key) {
  std::string text = "missing field `";
  text += key;
  text += '`';
  return text;
}

std::string duplicate_field_text(std::string_view key) {
  std::string text = "duplicate field `";
  text += key;
  text += '`';
  return text;
}

namespace {

std::string mismatch(const char* what, const json::Number& n, std::string_view expected) {
  std::string text = what;
  text += json::found_text(n);
  text += ", expected ";
  text += expected;
  return text;
}

}  // namespace

// A floating-point number is refused whatever its value, so 3.0 does not fit an integer. On
// failure `out` is left untouched.
bool fit_signed(const json::Number& n, std::int64_t min, std::int64_t max, std::string_view expected, std::int64_t& out,
                std::string& failure) {
  switch (n.kind) {
    case json::Number::Kind::F64:
      failure = mismatch("invalid type: ", n, expected);
      return false;
    case json::Number::Kind::U64:
      // Compared as unsigned, so a value above the int64 range cannot wrap to a negative and pass;
      // this needs max >= 0. For i32, 2147483648 fails here.
      if (n.u > static_cast<std::uint64_t>(max)) {
        failure = mismatch("invalid value: ", n, expected);
        return false;
      }
      out = static_cast<std::int64_t>(n.u);
      return true;
    case json::Number::Kind::I64:
      if (n.i < min || n.i > max) {
        failure = mismatch("invalid value: ", n, expected);
        return false;
      }
      out = n.i;
      return true;
  }
  return false;
}

bool fit_unsigned(const json::Number& n, std::string_view expected, std::uint64_t& out, std::string& failure) {
  switch (n.kind) {
    case json::Number::Kind::F64:
      failure = mismatch("invalid type: ", n, expected);
      return false;
    case json::Number::Kind::I64:
      // Checked before the cast, which would turn -1 into 18446744073709551615.
      if (n.i < 0) {
        failure = mismatch("invalid value: ", n, expected);
        return false;
      }
      out = static_cast<std::uint64_t>(n.i);
      return true;
    case json::Number::Kind::U64:
      out = n.u;
      return true;
  }
  return false;
}

}  // namespace velkor::records::detail
