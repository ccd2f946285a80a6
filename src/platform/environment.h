#pragma once
// Reading the environment. Values are read at every call and never cached, so a variable changed while the
// program runs takes effect at the next use.

#include <filesystem>
#include <optional>
#include <string>

namespace velkor::platform {

/// The variable's value as text; nullopt when it is not set or its value is not valid UTF-8.
std::optional<std::string> env_text(const char* name);

/// The variable's value as a path, its bytes used unchanged (no trimming, no UTF-8 check); nullopt when
/// it is not set. An empty value gives an empty path.
std::optional<std::filesystem::path> env_path(const char* name);

}  // namespace velkor::platform
