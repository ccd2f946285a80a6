#include "core/paths.h"

#include <array>

#include "base/ascii.h"
#include "base/failure.h"
#include "base/utf8.h"
#include "core/state_key.h"
#include "platform/environment.h"
#include "platform/known_folders.h"

namespace velkor::core {

std::filesystem::path app_data_dir() {
  std::filesystem::path base;
  if (auto local = platform::env_path("LOCALAPPDATA")) {
    base = *local;
  } else if (auto known = platform::local_app_data_folder()) {
    base = *known;
  } else {
    base = ".";
  }
  return base / "VelkorAI";
}

std::string normalize_state_key(std::string_view key) {
  const std::string_view trimmed = base::trim_white_space(key);
  if (trimmed.empty()) throw base::Failure(std::string(kEmptyStateKey));
  std::string normalized;
  normalized.reserve(trimmed.size());
  for (char c : trimmed) {
    if (!(base::ascii_is_alnum(c) || c == '.' || c == '_' || c == '-'))
      throw base::Failure(std::string(kInvalidStateKey));
    normalized.push_back(base::ascii_lower(c));
  }
  const std::string_view stem = std::string_view(normalized).substr(0, normalized.find('.'));
  static constexpr std::array<std::string_view, 4> kDevices = {"con", "prn", "aux", "nul"};
  bool device = false;
  for (std::string_view name : kDevices) device = device || stem == name;
  if (stem.size() == 4 && (stem.substr(0, 3) == "com" || stem.substr(0, 3) == "lpt") && stem[3] >= '1' &&
      stem[3] <= '9') {
    device = true;
  }
  if (device) throw base::Failure(std::string(kInvalidStateKey));
  return normalized;
}

std::filesystem::path state_store_path(std::string_view key) {
  return app_data_dir() / "state" / (normalize_state_key(key) + ".json");
}

std::filesystem::path runtime_config_path() { return app_data_dir() / "config" / "runtime-config.json"; }
std::filesystem::path session_file_path() { return app_data_dir() / "auth" / "session.dpapi"; }
std::filesystem::path github_token_file_path() { return app_data_dir() / "auth" / "github-token.dpapi"; }
std::filesystem::path recent_projects_path() { return app_data_dir() / "projects" / "recent-projects.json"; }
std::filesystem::path save_journal_key_path() { return app_data_dir() / "projects" / "save-journal.key"; }
std::filesystem::path java_selection_path() { return app_data_dir() / "runtime" / "java-selection.json"; }
std::filesystem::path managed_java_dir() { return app_data_dir() / "runtime" / "java"; }
std::filesystem::path build_cache_dir() { return app_data_dir() / "build-cache"; }
std::filesystem::path pending_update_path() { return app_data_dir() / "updates" / "pending-update.json"; }

}  // namespace velkor::core
