#include "platform/known_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/environment.h"

namespace velkor::platform {

std::optional<std::filesystem::path> home_folder() {
  if (auto home = env_path("HOME"); home && home->is_absolute()) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    std::filesystem::path dir(found->pw_dir);
    if (dir.is_absolute()) return dir;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> local_app_data_folder() {
  if (auto xdg = env_path("XDG_DATA_HOME"); xdg && xdg->is_absolute()) return xdg;
  auto home = home_folder();
  if (!home) return std::nullopt;
  return *home / ".local" / "share";
}

namespace {

/// XDG_DOWNLOAD_DIR from a user-dirs file: a line `XDG_DOWNLOAD_DIR="$HOME/..."` or an absolute path.
std::optional<std::filesystem::path> download_dir_from_user_dirs(const std::filesystem::path& file,
                                                                 const std::filesystem::path& home) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::optional<std::filesystem::path> result;
  std::string line;
  const std::string key = "XDG_DOWNLOAD_DIR=";
  while (std::getline(in, line)) {
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
      value.pop_back();
    }
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      unescaped.push_back(value[i]);
    }
    std::filesystem::path dir;
    if (unescaped == "$HOME") {
      dir = home;
    } else if (unescaped.rfind("$HOME/", 0) == 0) {
      dir = home / unescaped.substr(6);
    } else if (!unescaped.empty() && unescaped.front() == '/') {
      dir = unescaped;
    } else {
      continue;
    }
    result = dir;  // the last assignment in the file wins, as in a shell
  }
  return result;
}

}  // namespace

std::optional<std::filesystem::path> downloads_folder() {
  auto home = home_folder();
  if (!home) return std::nullopt;
  std::filesystem::path config_home = *home / ".config";
  if (auto xdg = env_path("XDG_CONFIG_HOME"); xdg && xdg->is_absolute()) config_home = *xdg;
  if (auto dir = download_dir_from_user_dirs(config_home / "user-dirs.dirs", *home)) {
    // A download folder set to home itself means "disabled" in the user-dirs convention.
    if (dir->lexically_normal() != home->lexically_normal()) return dir;
  }
  return *home / "Downloads";
}

}  // namespace velkor::platform
