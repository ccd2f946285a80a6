#include "records/records.h"

namespace velkor::records {
namespace {
[[noreturn]] void unavailable() { throw Failure("not yet available"); }
}  // namespace
DesktopProjectCreatePayload desktop_project_create_payload_from_value(const json::Value&) { unavailable(); }
DesktopProjectSavePayload desktop_project_save_payload_from_value(const json::Value&) { unavailable(); }
DesktopProjectOpenPayload desktop_project_open_payload_from_value(const json::Value&) { unavailable(); }
DesktopRevealPathPayload desktop_reveal_path_payload_from_value(const json::Value&) { unavailable(); }
DesktopProjectSnapshotReadPayload desktop_project_snapshot_read_payload_from_value(const json::Value&) {
  unavailable();
}
AdoptiumAsset read_adoptium_asset_json(std::string_view) { unavailable(); }
AdoptiumAssetBinary read_adoptium_asset_binary_json(std::string_view) { unavailable(); }
AdoptiumAssetPackage read_adoptium_asset_package_json(std::string_view) { unavailable(); }
void serialize_desktop_java_installation(std::string&, const DesktopJavaInstallation&) { unavailable(); }
void serialize_desktop_java_status_response(std::string&, const DesktopJavaStatus&) { unavailable(); }
void serialize_detected_field(std::string&, const std::vector<DesktopJavaInstallation>&) { unavailable(); }
void serialize_desktop_java_download_progress_event(std::string&, const DesktopJavaDownloadProgressEvent&) {
  unavailable();
}
void serialize_percent_field(std::string&, const std::optional<double>&) { unavailable(); }
}  // namespace velkor::records

namespace velkor::json {
namespace {
[[noreturn]] void unavailable() { throw Failure("not yet available"); }
}  // namespace
bool Value::as_bool() const { unavailable(); }
std::int64_t Value::as_int() const { unavailable(); }
std::uint64_t Value::as_uint() const { unavailable(); }
double Value::as_double() const { unavailable(); }
const std::string& Value::as_string() const { unavailable(); }
std::string& Value::as_string() { unavailable(); }
const Array& Value::as_array() const { unavailable(); }
Array& Value::as_array() { unavailable(); }
const Object& Value::as_object() const { unavailable(); }
Object& Value::as_object() { unavailable(); }
const Value* Value::find(std::string_view) const noexcept { return nullptr; }
bool operator==(const Value& a, const Value& b) { return a.kind() == b.kind() && false; }
Value parse(std::string_view) { unavailable(); }
std::string to_compact(const Value&) { unavailable(); }
std::string to_pretty(const Value&) { unavailable(); }
}  // namespace velkor::json
