#pragma once
// UTF-8 sequence checks shared by the reader and the writer.

#include <cstddef>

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

}  // namespace velkor::json::utf8
