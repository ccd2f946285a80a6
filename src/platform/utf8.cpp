#include "platform/utf8.h"

namespace velkor::platform {
namespace {

bool is_white_space(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Length of the well-formed UTF-8 sequence at `pos`, or the length of its maximal ill-formed subpart
// (at least 1) with `ok` false.
std::size_t sequence_at(std::string_view s, std::size_t pos, bool& ok, char32_t& cp) noexcept {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  ok = false;
  cp = 0xFFFD;
  if (b0 < 0x80) {
    ok = true;
    cp = b0;
    return 1;
  }
  std::size_t need;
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
    cp = 0xFFFD;
    return 1;
  }
  std::size_t len = 1;
  for (std::size_t i = 0; i < need; ++i) {
    if (pos + len >= s.size()) {
      cp = 0xFFFD;
      return len;
    }
    const auto b = static_cast<unsigned char>(s[pos + len]);
    if (b < lo || b > hi) {
      cp = 0xFFFD;
      return len;
    }
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    ++len;
  }
  ok = true;
  return len;
}

// Start of the last code point that ends at `end` (end > 0), assuming well-formed text; falls back to one
// byte when the tail is not a well-formed sequence.
std::size_t last_start(std::string_view s, std::size_t end) noexcept {
  std::size_t start = end - 1;
  int back = 0;
  while (start > 0 && back < 3 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
    --start;
    ++back;
  }
  bool ok;
  char32_t cp;
  if (sequence_at(s, start, ok, cp) == end - start && ok) return start;
  return end - 1;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) noexcept {
  std::size_t begin = 0;
  while (begin < text.size()) {
    bool ok;
    char32_t cp;
    const std::size_t len = sequence_at(text, begin, ok, cp);
    if (!ok || !is_white_space(cp)) break;
    begin += len;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t start = last_start(text, end);
    bool ok;
    char32_t cp;
    const std::size_t len = sequence_at(text, start, ok, cp);
    if (!ok || start + len != end || !is_white_space(cp)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool is_valid_utf8(std::string_view bytes) noexcept {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // ASCII runs are the common case.
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    bool ok;
    char32_t cp;
    pos += sequence_at(bytes, pos, ok, cp);
    if (!ok) return false;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t run = pos;
    while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) ++run;
    out.append(bytes.substr(pos, run - pos));
    pos = run;
    if (pos >= bytes.size()) break;
    bool ok;
    char32_t cp;
    const std::size_t len = sequence_at(bytes, pos, ok, cp);
    if (ok) {
      out.append(bytes.substr(pos, len));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    pos += len;
  }
  return out;
}

}  // namespace velkor::platform
