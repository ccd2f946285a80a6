/*
 * Plain data records about Java runtimes, each given its JSON forms by a VELKOR_RECORD line.
 * Reading an asset descends through its binary to the package with the link and checksum. A status
 * carries installations twice, as the optional one in use and in the detected list, so a change to
 * the installation record alters both.
 */
#pragma once
// Java runtime records: the download service's answer, examined installations, status and progress.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/codec.h"

namespace velkor::records {

// Both keys are required; when both are absent the failure names `link`, the first in declaration
// order.
struct AdoptiumAssetPackage {
  std::string link;
  std::string checksum;
  bool operator==(const AdoptiumAssetPackage&) const = default;
};

struct AdoptiumAssetBinary {
  AdoptiumAssetPackage package;
  bool operator==(const AdoptiumAssetBinary&) const = default;
};

struct AdoptiumAsset {
  AdoptiumAssetBinary binary;
  bool operator==(const AdoptiumAsset&) const = default;
};

// The initialisers of major and valid only fill a fresh object: neither field is declared
// defaulted, so JSON without them fails. Only message may be absent or null.
struct DesktopJavaInstallation {
  std::string source;
  std::string path;
  std::string javaHome;
  std::string version;
  std::int32_t major = 0;
  std::string arch;
  std::string signature;
  bool valid = false;
  std::optional<std::string> message;
  bool operator==(const DesktopJavaInstallation&) const = default;
};

// An empty selectedPath or inUse is written as null with its key kept. An empty detected list must
// be [], since null is refused on reading.
struct DesktopJavaStatus {
  std::string status;
  std::string message;
  std::string managedRuntimeDir;
  std::string buildCacheDir;
  std::optional<std::string> selectedPath;
  std::optional<DesktopJavaInstallation> inUse;
  std::vector<DesktopJavaInstallation> detected;
  bool operator==(const DesktopJavaStatus&) const = default;
};

struct DesktopJavaDownloadProgressEvent {
  std::string stage;
  std::string message;
  std::optional<std::string> sourceUrl;
  std::optional<std::string> destinationPath;
  std::optional<std::uint64_t> downloadedBytes;
  std::optional<std::uint64_t> totalBytes;
  // A NaN here makes an event unequal even to its own copy, and once written as null it reads back
  // as an empty optional.
  std::optional<double> percent;  // written null when not finite
  bool operator==(const DesktopJavaDownloadProgressEvent&) const = default;
};

// runtime/java-selection.json: a free-form object of text values (key "selected_path"), written with
// sorted keys. Read from text as a map; a repeated key keeps its last value.
using DesktopJavaSelectionFile = std::map<std::string, std::string>;

// Keys are the members' own spelling, so renaming a member changes the JSON. The order sets both
// the written key order and the array form: ["a","b"] reads as link "a", checksum "b".
VELKOR_RECORD(AdoptiumAssetPackage, VELKOR_FIELD(link), VELKOR_FIELD(checksum))
VELKOR_RECORD(AdoptiumAssetBinary, VELKOR_FIELD(package))
VELKOR_RECORD(AdoptiumAsset, VELKOR_FIELD(binary))
VELKOR_RECORD(DesktopJavaInstallation, VELKOR_FIELD(source), VELKOR_FIELD(path), VELKOR_FIELD(javaHome),
              VELKOR_FIELD(version), VELKOR_FIELD(major), VELKOR_FIELD(arch), VELKOR_FIELD(signature),
              VELKOR_FIELD(valid), VELKOR_FIELD(message))
VELKOR_RECORD(DesktopJavaStatus, VELKOR_FIELD(status), VELKOR_FIELD(message), VELKOR_FIELD(managedRuntimeDir),
              VELKOR_FIELD(buildCacheDir), VELKOR_FIELD(selectedPath), VELKOR_FIELD(inUse), VELKOR_FIELD(detected))
VELKOR_RECORD(DesktopJavaDownloadProgressEvent, VELKOR_FIELD(stage), VELKOR_FIELD(message), VELKOR_FIELD(sourceUrl),
              VELKOR_FIELD(destinationPath), VELKOR_FIELD(downloadedBytes), VELKOR_FIELD(totalBytes),
              VELKOR_FIELD(percent))

// Readers of the download service's answer (text); they throw Failure with position.
AdoptiumAsset read_adoptium_asset_json(std::string_view text);
AdoptiumAssetBinary read_adoptium_asset_binary_json(std::string_view text);
AdoptiumAssetPackage read_adoptium_asset_package_json(std::string_view text);

// Writers that append compact JSON to `out`.
void serialize_desktop_java_installation(std::string& out, const DesktopJavaInstallation& v);
void serialize_desktop_java_status_response(std::string& out, const DesktopJavaStatus& v);
void serialize_detected_field(std::string& out, const std::vector<DesktopJavaInstallation>& detected);
void serialize_desktop_java_download_progress_event(std::string& out, const DesktopJavaDownloadProgressEvent& v);
void serialize_percent_field(std::string& out, const std::optional<double>& percent);

}  // namespace velkor::records
