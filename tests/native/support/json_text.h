#pragma once
// Texts as the records write them inside a JSON string (a path's backslashes on Windows escaped).

#include <filesystem>
#include <string>
#include <string_view>

#include "base/path_text.h"
#include "records/json.h"

namespace velkor::testing {

inline std::string json_text(std::string_view text) {
  const std::string quoted = json::to_compact(json::Value(text));
  return quoted.substr(1, quoted.size() - 2);
}

/// A path as the records write it: UTF-8, inside a JSON string.
inline std::string json_path(const std::filesystem::path& path) { return json_text(base::path_text(path)); }

}  // namespace velkor::testing
