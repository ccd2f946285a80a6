#include <array>
#include <string>

#include "base/hex.h"
#include "platform/sha256.h"

namespace velkor::platform {

namespace {

// The 32 bytes of a digest from its hexadecimal text.
std::string digest_bytes(std::string_view hex) {
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(base::hex_digit_value(hex[i]) * 16 + base::hex_digit_value(hex[i + 1])));
  }
  return bytes;
}

}  // namespace

std::string hmac_sha256_hex(std::string_view key, std::string_view message) {
  constexpr std::size_t kBlock = 64;
  std::string k = key.size() > kBlock ? digest_bytes(sha256_hex(key)) : std::string(key);
  k.resize(kBlock, '\0');
  std::string inner(kBlock, '\0');
  std::string outer(kBlock, '\0');
  for (std::size_t i = 0; i < kBlock; ++i) {
    inner[i] = static_cast<char>(k[i] ^ 0x36);
    outer[i] = static_cast<char>(k[i] ^ 0x5c);
  }
  Sha256 first;
  first.update(inner);
  first.update(message);
  outer += digest_bytes(first.finish_hex());
  return sha256_hex(outer);
}

}  // namespace velkor::platform
