#pragma once
// The fast string scan shared by the JSON reader and writer: a word of 8 bytes at a time that needs none of
// their care is stepped over at once (the UTF-8 sequence decoding is base/utf8.h).

#include <cstdint>
#include <cstring>

namespace velkor::json::string_scan {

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

}  // namespace velkor::json::string_scan
