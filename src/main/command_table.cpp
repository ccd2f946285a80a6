// The program's native commands, one row each: its name, its body and its failure rule.

#include "base/failure.h"
#include "build/cache_cleanup.h"
#include "build/local_build.h"
#include "build/pipelines.h"
#include "build/save_dialog.h"
#include "core/callback.h"
#include "core/capabilities.h"
#include "core/open_external.h"
#include "core/runtime_config.h"
#include "core/secure_store.h"
#include "core/state_store.h"
#include "java_runtime/download.h"
#include "java_runtime/java_status.h"
#include "main/command_layer.h"
#include "projects/commands.h"
#include "records/app_records.h"
#include "records/build_records.h"
#include "records/codec.h"
#include "records/project_records.h"
#include "updater/install_at_exit.h"
#include "updater/update_check.h"

namespace velkor::app {
namespace {

using records::to_compact_json;

std::string json_text(std::string_view text) { return json::to_compact(json::Value(std::string(text))); }
std::string json_bool(bool value) { return value ? "true" : "false"; }
std::string json_optional_text(const std::optional<std::string>& value) { return value ? json_text(*value) : "null"; }
template <class T>
std::string json_optional_record(const std::optional<T>& value) {
  return value ? to_compact_json(*value) : "null";
}

}  // namespace

// The table. Each body reads its arguments first, so a malformed call is refused before any work starts. Each
// row ends with its failure rule: how an error that is no failure text of its body is answered.
const std::vector<CommandEntry>& command_table() {
  static const auto* table = new std::vector<CommandEntry>{
      {"build_jar",
       [](const CommandCall& c) {
         auto payload = c.payload<records::BuildJarPayload>();
         std::string job_id = build::queue_build_jar(c.app(), c.state());
         return AfterBuildSlot{[&app = c.app(), payload = std::move(payload), job_id = std::move(job_id),
                                environment = build::program_build_environment()](const build::BuildSlotHold& slot) {
           return to_compact_json(build::build_jar_holding_slot(
               slot, app, payload, job_id,
               [&](const records::BuildJarPayload& p, core::AppHandle& a, const std::string& id) {
                 return build::run_local_build(p, a, id, environment);
               },
               build::build_cache_cleanup_task));
         }};
       },
       answers_in_record(build::failed_build_answer)},
      {"run_test_client",
       [](const CommandCall& c) {
         auto payload = c.payload<records::BuildJarPayload>();
         std::string job_id = build::queue_test_client(c.app(), c.state());
         return AfterBuildSlot{[&app = c.app(), payload = std::move(payload), job_id = std::move(job_id),
                                environment = build::program_build_environment()](const build::BuildSlotHold& slot) {
           return to_compact_json(build::run_test_client_holding_slot(
               slot, app, payload, job_id,
               [&](const records::BuildJarPayload& p, core::AppHandle& a, const std::string& id) {
                 return build::run_test_client_pipeline(p, a, id, environment);
               },
               build::build_cache_cleanup_task));
         }};
       },
       answers_in_record(build::failed_test_client_answer)},
      {"build_pick_output_path",
       [](const CommandCall& c) {
         auto payload = c.payload<records::BuildPickOutputPathPayload>();
         return json_optional_text(build::build_pick_output_path(c.app(), payload));
       },
       kRejects, Lane::Window},
      {"java_status", [](const CommandCall&) { return to_compact_json(java_runtime::java_status()); }, kRejects},
      {"java_select", [](const CommandCall& c) { return to_compact_json(java_runtime::java_select(c.text("path"))); },
       kRejects},
      {"java_download", [](const CommandCall& c) { return to_compact_json(java_runtime::java_download(c.app())); },
       kRejects, Lane::Network},
      {"project_create",
       [](const CommandCall& c) {
         auto payload = c.payload<records::DesktopProjectCreatePayload>();
         return projects::saved_project_json(projects::create_project(payload));
       },
       kRejects},
      {"project_save",
       [](const CommandCall& c) {
         auto payload = c.take_payload<records::DesktopProjectSavePayload>();
         return projects::saved_project_json(projects::save_project(std::move(payload)));
       },
       kRejects},
      {"project_open",
       [](const CommandCall& c) {
         auto payload = c.payload<records::DesktopProjectOpenPayload>();
         return projects::project_open_json(payload);
       },
       kRejects},
      {"project_adopt_folder",
       [](const CommandCall& c) {
         auto payload = c.payload<records::DesktopProjectAdoptPayload>();
         return projects::project_adopt_folder_json(payload);
       },
       kRejects},
      {"project_read_folder_changes",
       [](const CommandCall& c) {
         auto payload = c.payload<records::DesktopProjectFolderChangesPayload>();
         return to_compact_json(projects::project_read_folder_changes(payload));
       },
       kRejects},
      {"project_watch_folder",
       [](const CommandCall& c) {
         auto payload = c.payload<records::DesktopProjectOpenPayload>();
         return json_bool(projects::project_watch_folder(c.state().project_watch, c.app(), payload));
       },
       kRejects},
      {"project_list_snapshots",
       [](const CommandCall& c) {
         auto payload = c.payload<records::DesktopProjectOpenPayload>();
         return projects::project_list_snapshots_json(payload);
       },
       kRejects},
      {"project_read_snapshot",
       [](const CommandCall& c) {
         auto payload = c.payload<records::DesktopProjectSnapshotReadPayload>();
         return json_optional_record(projects::project_read_snapshot(payload));
       },
       kRejects},
      {"project_list_recent", [](const CommandCall&) { return to_compact_json(projects::project_list_recent()); },
       kRejects},
      {"project_pick_folder",
       [](const CommandCall& c) { return json_optional_text(projects::project_pick_folder(c.app())); }, kRejects,
       Lane::Window},
      {"project_pick_workspace",
       [](const CommandCall& c) { return json_optional_text(projects::project_pick_workspace(c.app())); }, kRejects,
       Lane::Window},
      {"project_reveal_in_explorer",
       [](const CommandCall& c) {
         auto payload = c.payload<records::DesktopRevealPathPayload>();
         return json_bool(projects::project_reveal_in_explorer(payload));
       },
       kRejects},
      {"updater_check",
       [](const CommandCall& c) {
         return to_compact_json(updater::fetch_update_feed(c.state(), c.app().package_version()));
       },
       kRejects, Lane::Network},
      {"updater_download",
       [](const CommandCall& c) {
         return to_compact_json(
             updater::updater_download(c.state(), c.app().package_version(), updater::this_platform_publisher_check()));
       },
       kRejects, Lane::Network},
      {"updater_install_on_quit",
       [](const CommandCall& c) {
         return to_compact_json(updater::updater_install_on_quit(c.state(), c.optional_text("mode")));
       },
       kRejects},
      {"updater_get_boot_status",
       [](const CommandCall& c) {
         return to_compact_json(updater::updater_get_boot_status(c.app().package_version()));
       },
       kRejects},
      {"state_store_read",
       [](const CommandCall& c) { return json_optional_text(core::state_store_read(c.text("key"))); }, kRejects},
      {"state_store_write",
       [](const CommandCall& c) {
         auto payload = c.payload<records::DesktopStateStoreWritePayload>();
         return json_bool(core::state_store_write(payload));
       },
       kRejects},
      {"state_store_clear", [](const CommandCall& c) { return json_bool(core::state_store_clear(c.text("key"))); },
       kRejects},
      {"runtime_config_get", [](const CommandCall&) { return to_compact_json(core::runtime_config_get()); }, kRejects},
      {"runtime_config", [](const CommandCall&) { return to_compact_json(core::runtime_config()); }, kRejects},
      {"runtime_config_set",
       [](const CommandCall& c) {
         auto payload = c.payload<records::DesktopRuntimeConfigSetPayload>();
         return to_compact_json(core::runtime_config_set(payload));
       },
       kRejects},
      {"get_capabilities", [](const CommandCall&) { return json::to_compact(core::get_capabilities()); }, kRejects},
      {"auth_secure_set_session",
       [](const CommandCall& c) {
         auto payload = c.payload<records::DesktopSecureSessionState>();
         return json_bool(core::auth_secure_set_session(payload));
       },
       kRejects},
      {"auth_secure_get_session",
       [](const CommandCall&) { return json_optional_record(core::auth_secure_get_session()); }, kRejects},
      {"auth_secure_clear_session", [](const CommandCall&) { return json_bool(core::auth_secure_clear_session()); },
       kRejects},
      {"auth_open_external", [](const CommandCall& c) { return json_bool(core::auth_open_external(c.text("url"))); },
       kRejects},
      {"auth_consume_pending_oauth_callback",
       [](const CommandCall& c) { return json_optional_text(core::auth_consume_pending_oauth_callback(c.state())); },
       kRejects},
      {"auth_secure_set_github_token",
       [](const CommandCall& c) { return json_bool(core::auth_secure_set_github_token(c.text("token"))); }, kRejects},
      {"auth_secure_get_github_token",
       [](const CommandCall&) { return json_optional_text(core::auth_secure_get_github_token()); }, kRejects},
      {"auth_secure_clear_github_token",
       [](const CommandCall&) { return json_bool(core::auth_secure_clear_github_token()); }, kRejects},
  };
  return *table;
}

}  // namespace velkor::app
