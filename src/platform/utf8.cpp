#include "platform/utf8.h"

#include <cstdint>

namespace velkor::platform {

namespace {

/// Length of the well-formed sequence at `i` and its code point; 0 when ill-formed.
std::size_t sequence_at(std::string_view bytes, std::size_t i, std::uint32_t& cp) noexcept {
  const auto b0 = static_cast<std::uint8_t>(bytes[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len = 0;
  std::uint32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, min = 0x80, cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, min = 0x800, cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() - i < len) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<std::uint8_t>(bytes[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

constexpr bool is_white_space(std::uint32_t cp) noexcept {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

/// Start of the sequence that ends at `end` (exclusive), when that sequence is well-formed white space.
bool white_space_before(std::string_view text, std::size_t end, std::size_t& start) noexcept {
  for (std::size_t len = 1; len <= 4 && len <= end; ++len) {
    std::uint32_t cp = 0;
    if (sequence_at(text, end - len, cp) == len) {
      if (!is_white_space(cp)) return false;
      start = end - len;
      return true;
    }
  }
  return false;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) noexcept {
  std::uint32_t cp = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = sequence_at(bytes, i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::uint32_t cp = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = sequence_at(bytes, i, cp);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::string_view trim_white_space(std::string_view text) noexcept {
  std::size_t begin = 0;
  std::uint32_t cp = 0;
  while (begin < text.size()) {
    const std::size_t len = sequence_at(text, begin, cp);
    if (len == 0 || !is_white_space(cp)) break;
    begin += len;
  }
  std::size_t end = text.size();
  std::size_t start = 0;
  while (end > begin && white_space_before(text, end, start)) end = start;
  return text.substr(begin, end - begin);
}

}  // namespace velkor::platform
