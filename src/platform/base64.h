#pragma once
// Standard Base64 (RFC 4648 alphabet with "+" and "/", padded). Decoding is strict: only the alphabet,
// padding only at the end and only as needed, unused bits of the last symbol zero.

#include <optional>
#include <string>
#include <string_view>

namespace velkor::platform::base64 {

std::string encode(std::string_view bytes);

struct DecodeResult {
  std::optional<std::string> bytes;  // absent on failure
  std::string error;                 // the decoder's text when it failed
};

DecodeResult decode(std::string_view text);

}  // namespace velkor::platform::base64
