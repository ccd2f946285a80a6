#pragma once
// Looking up and decompressing entries of an embedded asset table.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace velkor::shell {

/// The entry of `table` at `path`, or nullptr.
const EmbeddedAsset* find_asset(const std::vector<EmbeddedAsset>& table, std::string_view path) noexcept;

/// The decompressed bytes of `asset`. Throws std::runtime_error when its data is not a whole Brotli stream.
std::string decompress_asset(const EmbeddedAsset& asset);

/// The decompressed bytes of the entry at `path`, or nullopt when `table` has none.
std::optional<std::string> read_asset(const std::vector<EmbeddedAsset>& table, std::string_view path);

}  // namespace velkor::shell
