#pragma once
// UTF-8 checks, the white-space trimming and the ASCII case folding that every text rule of the program uses.

#include <string>
#include <string_view>

namespace velkor::platform {

/// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes) noexcept;

/// `bytes` with each maximal ill-formed subpart replaced by U+FFFD (the usual lossy practice).
std::string utf8_lossy(std::string_view bytes);

/// Removes from both ends the characters with the Unicode White_Space property (tab, line feed, vertical
/// tab, form feed, carriage return, space, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
/// U+205F, U+3000). Ill-formed bytes are not white space.
std::string_view trim_white_space(std::string_view text) noexcept;

/// `text` with the ASCII capitals A-Z turned into small letters; every other byte is kept.
std::string ascii_lower(std::string_view text);

/// Whether `a` and `b` are equal once ASCII capitals are folded (no other case folding).
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept;

}  // namespace velkor::platform
