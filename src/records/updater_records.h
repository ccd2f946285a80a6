#pragma once
// Updater records.

#include <cstdint>
#include <optional>
#include <string>

#include "records/codec.h"

namespace velkor::records {

// The update feed's answer.
struct RemoteUpdaterPayload {
  std::optional<std::string> version;
  std::optional<std::string> notes;
  std::optional<std::string> installerUrl;
  std::optional<std::string> installerName;
  std::optional<std::string> installerSha256;
  std::optional<std::string> installerPublisher;
  bool operator==(const RemoteUpdaterPayload&) const = default;
};

// updates/pending-update.json
struct DesktopUpdaterPendingStatusFile {
  std::string targetVersion;
  std::string mode;
  std::int64_t scheduledAt = 0;
  std::optional<std::string> logPath;
  bool operator==(const DesktopUpdaterPendingStatusFile&) const = default;
};

struct DesktopUpdaterCheckResult {
  std::string currentVersion;
  std::optional<std::string> latestVersion;
  bool hasUpdate = false;
  bool downloaded = false;
  std::string channel;
  std::optional<std::string> notes;
  bool operator==(const DesktopUpdaterCheckResult&) const = default;
};

struct DesktopUpdaterBootStatus {
  std::string status;
  std::optional<std::string> targetVersion;
  std::optional<std::string> mode;
  std::optional<std::string> logPath;
  bool operator==(const DesktopUpdaterBootStatus&) const = default;
};

// Free-form answer of updater_install_on_quit; written with its keys in byte order.
struct DesktopUpdaterInstallOnQuitResult {
  std::string mode;
  bool scheduled = true;
  bool operator==(const DesktopUpdaterInstallOnQuitResult&) const = default;
};

VELKOR_RECORD(RemoteUpdaterPayload, VELKOR_FIELD(version), VELKOR_FIELD(notes), VELKOR_FIELD(installerUrl),
              VELKOR_FIELD(installerName), VELKOR_FIELD(installerSha256), VELKOR_FIELD(installerPublisher))
VELKOR_RECORD(DesktopUpdaterPendingStatusFile, VELKOR_FIELD(targetVersion), VELKOR_FIELD(mode),
              VELKOR_FIELD(scheduledAt), VELKOR_FIELD(logPath))
VELKOR_RECORD(DesktopUpdaterCheckResult, VELKOR_FIELD(currentVersion), VELKOR_FIELD(latestVersion),
              VELKOR_FIELD(hasUpdate), VELKOR_FIELD(downloaded), VELKOR_FIELD(channel), VELKOR_FIELD(notes))
VELKOR_RECORD(DesktopUpdaterBootStatus, VELKOR_FIELD(status), VELKOR_FIELD(targetVersion), VELKOR_FIELD(mode),
              VELKOR_FIELD(logPath))
VELKOR_FREE_FORM(DesktopUpdaterInstallOnQuitResult, VELKOR_FIELD(mode), VELKOR_FIELD(scheduled))

}  // namespace velkor::records
