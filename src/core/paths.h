#pragma once
// The data folder and the paths inside it. Every function only computes a path: none creates a folder,
// and all but state_store_path never fail. The environment is read at every call.

#include <filesystem>
#include <string_view>

namespace velkor::core {

/// $LOCALAPPDATA as it stands (even empty or relative), else the user's local application data folder,
/// else "."; joined with "VelkorAI".
std::filesystem::path app_data_dir();

/// state/<key>.json for the normalised key. Throws Failure with "Chave de storage vazia." or
/// "Chave de storage inválida. Use apenas [a-zA-Z0-9._-].".
std::filesystem::path state_store_path(std::string_view key);

std::filesystem::path runtime_config_path();     // config/runtime-config.json
std::filesystem::path session_file_path();       // auth/session.dpapi
std::filesystem::path github_token_file_path();  // auth/github-token.dpapi
std::filesystem::path recent_projects_path();    // projects/recent-projects.json
std::filesystem::path save_journal_key_path();   // projects/save-journal.key
std::filesystem::path java_selection_path();     // runtime/java-selection.json
std::filesystem::path managed_java_dir();        // runtime/java
std::filesystem::path build_cache_dir();         // build-cache
std::filesystem::path pending_update_path();     // updates/pending-update.json

}  // namespace velkor::core
