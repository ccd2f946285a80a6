#pragma once
// UTF-8: decoding one sequence, the validity check, the lossy repair and the white-space trimming that every
// text rule of the program uses. One decoder serves all of them and the JSON reader and writer, so that "well
// formed" means the same thing everywhere: no overlong forms, no surrogates, nothing above U+10FFFF.

#include <cstddef>
#include <string>
#include <string_view>

namespace velkor::base {

/// One decoded sequence. For an ill-formed one, `length` is its maximal ill-formed subpart (at least one
/// byte), the part that the usual lossy practice replaces by one U+FFFD, and `code_point` is U+FFFD.
struct Utf8Sequence {
  std::size_t length;
  char32_t code_point;
  bool well_formed;
};

/// Decodes the sequence that starts at `p` (p < end). Kept inline: the JSON reader and writer call it for
/// every non-ASCII byte, and the code point is folded away where only the length is used.
constexpr Utf8Sequence decode_utf8(const char* p, const char* end) noexcept {
  const auto b0 = static_cast<unsigned char>(p[0]);
  if (b0 < 0x80) return {1, b0, true};
  std::size_t need;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {1, 0xFFFD, false};
  }
  std::size_t len = 1;
  for (std::size_t i = 0; i < need; ++i) {
    if (p + len >= end) return {len, 0xFFFD, false};
    const auto b = static_cast<unsigned char>(p[len]);
    if (b < lo || b > hi) return {len, 0xFFFD, false};
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    ++len;
  }
  return {len, cp, true};
}

/// decode_utf8 at `pos` of `text` (pos < text.size()).
constexpr Utf8Sequence decode_utf8_at(std::string_view text, std::size_t pos) noexcept {
  return decode_utf8(text.data() + pos, text.data() + text.size());
}

/// True when `bytes` is well-formed UTF-8.
constexpr bool is_valid_utf8(std::string_view bytes) noexcept {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {  // ASCII runs are the common case
      ++pos;
      continue;
    }
    const Utf8Sequence seq = decode_utf8_at(bytes, pos);
    if (!seq.well_formed) return false;
    pos += seq.length;
  }
  return true;
}

/// `bytes` with each maximal ill-formed subpart replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

/// The characters with the Unicode White_Space property: tab, line feed, vertical tab, form feed, carriage
/// return, space, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
constexpr bool is_white_space(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace detail {

// Start of the last code point that ends at `end` (end > 0); one byte back when the tail is not a
// well-formed sequence.
constexpr std::size_t last_start(std::string_view s, std::size_t end) noexcept {
  std::size_t start = end - 1;
  int back = 0;
  while (start > 0 && back < 3 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
    --start;
    ++back;
  }
  const Utf8Sequence seq = decode_utf8_at(s, start);
  if (seq.well_formed && seq.length == end - start) return start;
  return end - 1;
}

}  // namespace detail

/// `text` without white space (is_white_space) at either end. Ill-formed bytes are not white space.
constexpr std::string_view trim_white_space(std::string_view text) noexcept {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Utf8Sequence seq = decode_utf8_at(text, begin);
    if (!seq.well_formed || !is_white_space(seq.code_point)) break;
    begin += seq.length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t start = detail::last_start(text, end);
    const Utf8Sequence seq = decode_utf8_at(text, start);
    if (!seq.well_formed || start + seq.length != end || !is_white_space(seq.code_point)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

/// `text` without white space (is_white_space) at its end; its start is kept as it is.
constexpr std::string_view trim_white_space_end(std::string_view text) noexcept {
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return {};
  return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size());
}

}  // namespace velkor::base
