#pragma once
// File times as the folder listing reports them, without following links.

#include <filesystem>
#include <optional>

namespace velkor::platform {

/// The last-write time of the entry itself (a link's own time, not its target's); nullopt when it cannot
/// be read.
std::optional<std::filesystem::file_time_type> own_last_write_time(const std::filesystem::path& path);

}  // namespace velkor::platform
