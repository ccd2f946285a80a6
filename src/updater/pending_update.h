#pragma once
// The update that the feed check found and, once downloaded, its installer file. Kept in memory only; the
// updater fills it in and reads it at exit.

#include <filesystem>
#include <optional>
#include <string>

namespace velkor::updater {

struct PendingUpdate {
  std::string version;
  std::string installer_url;
  std::optional<std::string> notes;
  std::optional<std::string> installer_name;
  std::optional<std::string> installer_sha256;
  std::optional<std::string> installer_publisher;
  std::optional<std::filesystem::path> downloaded_path;  // set once downloaded and verified
  /// The SHA-256 (lower-case hex) of the bytes that were verified, set with `downloaded_path`. The file is
  /// hashed again before it is run, so a file changed after its checks is never started.
  std::optional<std::string> verified_sha256;
};

}  // namespace velkor::updater
