#pragma once
// Small text helpers shared by the project routines: Unicode white-space trimming, ASCII case folding,
// UTF-8 checks and the lossy conversion used when files and paths are turned into text.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace velkor::projects {

/// Removes characters with the Unicode White_Space property from both ends of UTF-8 text.
inline std::string_view trim(std::string_view text) noexcept { return platform::trim_white_space(text); }

/// True when nothing but white space is in `text`.
inline bool is_blank(std::string_view text) noexcept { return trim(text).empty(); }

/// The trimmed text when one is given and it is not blank; nothing otherwise.
std::optional<std::string> trimmed_if_present(const std::optional<std::string>& text);

using platform::ascii_lower;

/// Same byte length and equal after folding ASCII A-Z (the comparison used for recent paths).
inline bool same_path_text(std::string_view a, std::string_view b) noexcept {
  return platform::equals_ignoring_ascii_case(a, b);
}

using platform::is_valid_utf8;

using platform::utf8_lossy;

/// The path as UTF-8 text; bytes that cannot be converted become U+FFFD.
std::string path_text(const std::filesystem::path& path);

/// The path named by UTF-8 text.
std::filesystem::path text_path(std::string_view text);

/// Milliseconds since the Unix epoch (whole seconds * 1000 + millis of the fraction); 0 before the epoch.
std::int64_t now_millis() noexcept;

/// A random version-4 UUID in lower-case hyphenated form.
std::string random_uuid_v4();

}  // namespace velkor::projects
