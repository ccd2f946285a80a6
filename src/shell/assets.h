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

/// The content security policy sent with every page document of the program's origin. The page renders text
/// that the AI service wrote in a window whose scripts reach native commands, so only its own scripts run.
/// Styles may be inline (components set style attributes). The service base and the GitHub API are
/// configurable at run time, so connections (and the service's item icons) may go to any `https:` address and
/// to plain `http:` on loopback only.
std::string_view content_security_policy() noexcept;

/// Whether a response of this MIME type carries the policy (documents only; scripts and images need none).
bool takes_content_security_policy(std::string_view mime) noexcept;

}  // namespace velkor::shell
