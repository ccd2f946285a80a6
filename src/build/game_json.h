#pragma once
// JSON as the game reads it. The game's JSON library reads strictly (the grammar, the whole text), leniently
// (comments, single quotes, unquoted names and values, ';' '=' '=>' as separators, elements left out of a
// list, the whole text) or, in the older data loaders and Fabric Loader, strictly but only the first value.
// Every reading skips a byte-order mark at the start. A file is refused only where no reading the game uses
// for it takes it; what a reading tolerates is named.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::build {

/// True when the game version ("1.21.11", "26.1") is at least major.minor.patch; missing numbers count as 0.
bool game_version_at_least(std::string_view version, std::int32_t major, std::int32_t minor, std::int32_t patch);

enum class JsonReadMode { kStrict, kLenient, kFirstValue };

struct JsonReading {
  bool ok = false;
  /// What the reading took beyond the grammar, first met first: "bom", "comments", "single_quotes",
  /// "unquoted_text", "other_separators", "empty_elements", "control_characters", "escapes",
  /// "trailing_content".
  std::vector<std::string_view> tolerated;
  /// The byte where a refused text breaks.
  std::size_t fault = 0;
};

/// Reads the text in one of the library's ways. Deeper than 1000 levels the reading stops.
JsonReading read_game_json(std::string_view text, JsonReadMode mode);

/// Which reader a file has: "lang", "data", "assets", "loader" (fabric.mod.json), "editor" (an editor's
/// settings) or "plain" (any other JSON, read by the library's defaults).
std::string_view game_json_kind(std::string_view path);

enum class JsonVerdict { kRead, kTolerated, kRefused };

struct JsonJudgement {
  JsonVerdict verdict = JsonVerdict::kRefused;
  std::vector<std::string_view> tolerated;
};

/// How the game takes a file of the kind at the version: data from 1.21.11 on by the strict reading; older
/// data and assets by the strict, lenient or first-value one; lang, editor and plain files by the strict or
/// lenient one; fabric.mod.json by the strict or first-value one.
JsonJudgement judge_game_json(std::string_view text, std::string_view kind, std::string_view version);

}  // namespace velkor::build
