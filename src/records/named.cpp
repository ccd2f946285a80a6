// Named readers and writers used by the command bodies.

#include "records/java_records.h"
#include "records/project_records.h"

namespace velkor::records {

DesktopProjectCreatePayload desktop_project_create_payload_from_value(const json::Value& v) {
  return from_json_value<DesktopProjectCreatePayload>(v);
}
DesktopProjectSavePayload desktop_project_save_payload_from_value(const json::Value& v) {
  return from_json_value<DesktopProjectSavePayload>(v);
}
DesktopProjectOpenPayload desktop_project_open_payload_from_value(const json::Value& v) {
  return from_json_value<DesktopProjectOpenPayload>(v);
}
DesktopProjectAdoptPayload desktop_project_adopt_payload_from_value(const json::Value& v) {
  return from_json_value<DesktopProjectAdoptPayload>(v);
}
DesktopProjectFolderChangesPayload desktop_project_folder_changes_payload_from_value(const json::Value& v) {
  return from_json_value<DesktopProjectFolderChangesPayload>(v);
}
DesktopRevealPathPayload desktop_reveal_path_payload_from_value(const json::Value& v) {
  return from_json_value<DesktopRevealPathPayload>(v);
}
DesktopProjectSnapshotReadPayload desktop_project_snapshot_read_payload_from_value(const json::Value& v) {
  return from_json_value<DesktopProjectSnapshotReadPayload>(v);
}

AdoptiumAsset read_adoptium_asset_json(std::string_view text) { return from_json_text<AdoptiumAsset>(text); }
AdoptiumAssetBinary read_adoptium_asset_binary_json(std::string_view text) {
  return from_json_text<AdoptiumAssetBinary>(text);
}
AdoptiumAssetPackage read_adoptium_asset_package_json(std::string_view text) {
  return from_json_text<AdoptiumAssetPackage>(text);
}

void serialize_desktop_java_installation(std::string& out, const DesktopJavaInstallation& v) {
  json::Writer w(out, false);
  Codec<DesktopJavaInstallation>::write(w, v);
}
void serialize_desktop_java_status_response(std::string& out, const DesktopJavaStatus& v) {
  json::Writer w(out, false);
  Codec<DesktopJavaStatus>::write(w, v);
}
void serialize_detected_field(std::string& out, const std::vector<DesktopJavaInstallation>& detected) {
  json::Writer w(out, false);
  Codec<std::vector<DesktopJavaInstallation>>::write(w, detected);
}
void serialize_desktop_java_download_progress_event(std::string& out, const DesktopJavaDownloadProgressEvent& v) {
  json::Writer w(out, false);
  Codec<DesktopJavaDownloadProgressEvent>::write(w, v);
}
void serialize_percent_field(std::string& out, const std::optional<double>& percent) {
  json::Writer w(out, false);
  Codec<std::optional<double>>::write(w, percent);
}

}  // namespace velkor::records
