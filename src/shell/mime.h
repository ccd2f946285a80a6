#pragma once
// The media type under which the window serves an embedded page file, chosen by its extension.

#include <string_view>

namespace velkor::shell {

/// The MIME type for `path` by its extension (ASCII case ignored); "application/octet-stream" otherwise.
std::string_view mime_for_path(std::string_view path) noexcept;

}  // namespace velkor::shell
