#pragma once
// The system's randomness: the bytes of keys, nonces and random identifiers.

#include <span>
#include <string>
#include <string_view>

namespace velkor::platform {

/// The failure text when the system has no random bytes to give.
inline constexpr std::string_view kNoRandomness = "gerador aleatório indisponível";

/// Fills `out` from the system's cryptographic randomness (OpenSSL's RAND_bytes on Linux, BCryptGenRandom on
/// Windows). False when the system could not give them; `out` is then not to be used.
bool fill_random(std::span<unsigned char> out) noexcept;

/// A random version-4 UUID in lower-case hyphenated text (base::format_uuid_v4 of 16 random bytes). Throws
/// base::Failure(kNoRandomness) when the system has no random bytes to give.
std::string random_uuid();

}  // namespace velkor::platform
