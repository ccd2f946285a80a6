/*
 * Fills the caller's span with bytes from the system-preferred CNG generator; an empty span
 * succeeds without a call.
 */
#include "platform/random.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <climits>

namespace velkor::platform {

bool fill_random(std::span<unsigned char> out) noexcept {
  while (!out.empty()) {
    // CNG takes a ULONG length, so larger spans go in pieces.
    const std::size_t piece = std::min(out.size(), static_cast<std::size_t>(ULONG_MAX));
    if (!BCRYPT_SUCCESS(
            ::BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(piece), BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
      return false;
    out = out.subspan(piece);
  }
  return true;
}

}  // namespace velkor::platform
