#pragma once
// Build and test-client records.

#include <cstdint>
#include <optional>
#include <string>

#include "records/codec.h"
#include "records/java_records.h"
#include "records/mod_records.h"

namespace velkor::records {

struct BuildJarPayload {
  GeneratedModPayload mod;
  std::string version;
  std::string loader;
  std::optional<std::string> outputPath;
  bool operator==(const BuildJarPayload&) const = default;
};

struct BuildPickOutputPathPayload {
  std::string suggestedFileName;
  std::optional<std::string> lastDirectory;
  bool operator==(const BuildPickOutputPathPayload&) const = default;
};

struct DesktopBuildProgressEvent {
  std::string phase;
  std::string message;
  std::int32_t progressPercent = 0;
  std::optional<std::int32_t> etaSeconds;
  std::optional<std::string> jobId;
  std::optional<std::int32_t> queuePending;
  std::optional<DesktopJavaInstallation> javaInUse;
  bool operator==(const DesktopBuildProgressEvent&) const = default;
};

struct DesktopBuildJarError {
  std::string code;
  std::string message;
  std::string details;
  std::optional<std::string> mainCause;
  std::optional<std::string> logPath;
  bool operator==(const DesktopBuildJarError&) const = default;
};

struct DesktopBuildJarResult {
  bool success = false;
  std::optional<std::string> fileName;
  std::optional<std::string> jarBase64;
  std::optional<std::string> outputPath;
  std::optional<DesktopJavaInstallation> javaInUse;
  std::optional<DesktopBuildJarError> error;
  bool operator==(const DesktopBuildJarResult&) const = default;
};

struct DesktopTestClientProgressEvent {
  std::string stage;
  std::string message;
  std::optional<std::string> jobId;
  std::optional<std::string> logPath;
  bool operator==(const DesktopTestClientProgressEvent&) const = default;
};

struct DesktopTestClientResult {
  bool success = false;
  std::string jobId;
  std::string message;
  std::optional<std::string> logPath;
  std::optional<std::string> details;
  bool operator==(const DesktopTestClientResult&) const = default;
};

VELKOR_RECORD(BuildJarPayload, VELKOR_FIELD(mod), VELKOR_FIELD(version), VELKOR_FIELD(loader), VELKOR_FIELD(outputPath))
VELKOR_RECORD(BuildPickOutputPathPayload, VELKOR_FIELD(suggestedFileName), VELKOR_FIELD(lastDirectory))
VELKOR_RECORD(DesktopBuildProgressEvent, VELKOR_FIELD(phase), VELKOR_FIELD(message), VELKOR_FIELD(progressPercent),
              VELKOR_FIELD(etaSeconds), VELKOR_FIELD(jobId), VELKOR_FIELD(queuePending), VELKOR_FIELD(javaInUse))
VELKOR_RECORD(DesktopBuildJarError, VELKOR_FIELD(code), VELKOR_FIELD(message), VELKOR_FIELD(details),
              VELKOR_FIELD(mainCause), VELKOR_FIELD(logPath))
VELKOR_RECORD(DesktopBuildJarResult, VELKOR_FIELD(success), VELKOR_FIELD(fileName), VELKOR_FIELD(jarBase64),
              VELKOR_FIELD(outputPath), VELKOR_FIELD(javaInUse), VELKOR_FIELD(error))
VELKOR_RECORD(DesktopTestClientProgressEvent, VELKOR_FIELD(stage), VELKOR_FIELD(message), VELKOR_FIELD(jobId),
              VELKOR_FIELD(logPath))
VELKOR_RECORD(DesktopTestClientResult, VELKOR_FIELD(success), VELKOR_FIELD(jobId), VELKOR_FIELD(message),
              VELKOR_FIELD(logPath), VELKOR_FIELD(details))

}  // namespace velkor::records
