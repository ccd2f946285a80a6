#pragma once
// Version-4 UUIDs. The formatting is pure; the caller supplies the random bytes (platform::random_uuid takes
// them from the system's randomness), so that the rule can be tested with fixed bytes.

#include <array>
#include <string>

#include "base/hex.h"

namespace velkor::base {

using UuidBytes = std::array<unsigned char, 16>;

/// The lower-case hyphenated form (8-4-4-4-12) of `random` with the version (4) and variant (10xx) bits set.
inline std::string format_uuid_v4(UuidBytes random) {
  random[6] = static_cast<unsigned char>((random[6] & 0x0F) | 0x40);
  random[8] = static_cast<unsigned char>((random[8] & 0x3F) | 0x80);
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < random.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    append_hex(out, random[i]);
  }
  return out;
}

}  // namespace velkor::base
