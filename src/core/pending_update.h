#pragma once
// The update that the feed check found and, once downloaded, its installer file. Its fields belong to the
// updater, which fills them in.

#include <filesystem>
#include <optional>
#include <string>

namespace velkor {

struct PendingUpdate {
  std::string version;
  std::optional<std::string> notes;
  std::string installer_url;
  std::string installer_name;
  std::optional<std::string> installer_sha256;
  std::optional<std::filesystem::path> installer_path;  // set once downloaded and verified
};

}  // namespace velkor
