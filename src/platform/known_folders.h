#pragma once
// The user's well-known folders.

#include <filesystem>
#include <optional>

namespace velkor::platform {

/// The per-user folder for local application data. On Linux: $XDG_DATA_HOME when it is absolute, else
/// ~/.local/share. nullopt when no home folder can be found.
std::optional<std::filesystem::path> local_app_data_folder();

/// The user's Downloads folder. On Linux: XDG_DOWNLOAD_DIR from the user-dirs file when it names a folder
/// other than home itself, else ~/Downloads. nullopt when no home folder can be found.
std::optional<std::filesystem::path> downloads_folder();

/// The user's home folder: $HOME when absolute, else the password database. nullopt when neither gives one.
std::optional<std::filesystem::path> home_folder();

}  // namespace velkor::platform
