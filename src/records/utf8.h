#pragma once
// UTF-8 sequence checks and the fast string scan shared by the reader and the writer.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velkor::json::utf8 {

// Length of the well-formed UTF-8 sequence that starts at p (p < end, *p >= 0x80), or the negated length
// of its maximal ill-formed prefix (at least 1 byte), which is replaced by one U+FFFD when written.
inline int sequence(const unsigned char* p, const unsigned char* end) {
  const unsigned char b0 = p[0];
  int len;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  int i = 1;
  for (; i < len; ++i) {
    if (p + i >= end) return -i;
    const unsigned char b = p[i];
    if (i == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return -i;
  }
  return len;
}

// True when one of the 8 bytes at p is '"', '\\', a control character or a non-ASCII byte. The string
// reader and writer step over runs of 8 bytes that need none of their care at once.
inline bool word_needs_care(const char* p) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t high = 0x8080808080808080ULL;
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  const std::uint64_t q = x ^ (ones * '"');
  const std::uint64_t b = x ^ (ones * '\\');
  return ((((q - ones) & ~q) | ((b - ones) & ~b) | ((x - ones * 0x20) & ~x) | x) & high) != 0;
}

}  // namespace velkor::json::utf8
