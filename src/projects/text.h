#pragma once
// Small text helpers shared by the project routines: blank and trimmed fields, the comparison of recent
// paths, and the clock of new records. Trimming itself is base::trim_white_space (base/utf8.h), paths as
// text are base/path_text.h, random identifiers are platform/random.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "base/utf8.h"

namespace velkor::projects {

/// True when nothing but white space (base::trim_white_space) is in `text`.
constexpr bool is_blank(std::string_view text) noexcept { return base::trim_white_space(text).empty(); }

/// The trimmed text when one is given and it is not blank; nothing otherwise.
std::optional<std::string> trimmed_if_present(const std::optional<std::string>& text);

/// Same byte length and equal after folding ASCII A-Z (the comparison used for recent paths).
constexpr bool same_path_text(std::string_view a, std::string_view b) noexcept { return base::ascii_iequals(a, b); }

/// Milliseconds since the Unix epoch now (base::unix_millis of the system clock).
std::int64_t now_millis() noexcept;

}  // namespace velkor::projects
