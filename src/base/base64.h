#pragma once
// Standard Base64 (RFC 4648 section 4) with required, canonical padding.
//
// The decoder is strict: only the alphabet and trailing '=' are accepted, the length must be a multiple of
// four, and the last symbol must not carry bits that the output does not use. Its failure texts are shown
// to the user and matched by other parts of the program, so they are fixed word for word.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace velkor::base::base64 {

/// The standard alphabet with '=' padding, no line breaks.
std::string encode(std::string_view bytes);

/// A decoding failure; `text` is one of "Invalid symbol {byte}, offset {i}.", "Invalid input length: {n}",
/// "Invalid last symbol {byte}, offset {i}." or "Invalid padding".
struct DecodeError {
  std::string text;
};

/// Decodes `text` exactly as given (no trimming). Empty text gives no bytes.
std::variant<std::string, DecodeError> decode(std::string_view text);

/// As decode, into `out` (its bytes replaced, its room reused: for decoding many texts with one buffer).
/// On failure the content of `out` is unspecified.
std::optional<DecodeError> decode_into(std::string_view text, std::string& out);

}  // namespace velkor::base::base64
