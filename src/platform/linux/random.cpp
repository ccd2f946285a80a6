#include "platform/random.h"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>

namespace velkor::platform {

bool fill_random(std::span<unsigned char> out) noexcept {
  // RAND_bytes takes an int length; the callers ask for a few dozen bytes, but a larger span is filled in
  // pieces all the same.
  while (!out.empty()) {
    const std::size_t piece = std::min(out.size(), static_cast<std::size_t>(INT_MAX));
    if (RAND_bytes(out.data(), static_cast<int>(piece)) != 1) return false;
    out = out.subspan(piece);
  }
  return true;
}

}  // namespace velkor::platform
