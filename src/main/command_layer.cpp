#include "main/command_layer.h"

#include <exception>
#include <unordered_map>

#include "build/build_commands.h"
#include "build/cache_cleanup.h"
#include "core/commands.h"
#include "main/task_pool.h"
#include "projects/commands.h"
#include "records/failure.h"
#include "records/records.h"

namespace velkor::app {
namespace {

using records::to_compact_json;

std::string json_text(std::string_view text) { return json::to_compact(json::Value(std::string(text))); }
std::string json_bool(bool value) { return value ? "true" : "false"; }
std::string json_optional_text(const std::optional<std::string>& value) {
  return value ? json_text(*value) : "null";
}
template <class T>
std::string json_optional_record(const std::optional<T>& value) {
  return value ? to_compact_json(*value) : "null";
}

/// The failure of a command whose body comes with a later version of the program.
[[noreturn]] void not_yet_available(const CommandCall& call) {
  throw Failure("O comando " + std::string(call.name()) + " ainda não está disponível nesta versão.");
}

// The table. Each body reads its arguments first, so a malformed call is refused before any work starts.
const std::vector<CommandEntry> kCommands = {
    {"build_jar",
     [](const CommandCall& c) {
       auto payload = c.payload<records::BuildJarPayload>();
       return to_compact_json(
           build::build_jar(c.app(), c.state(), payload, build::run_local_build, build::start_build_cache_cleanup));
     }},
    {"run_test_client",
     [](const CommandCall& c) {
       auto payload = c.payload<records::BuildJarPayload>();
       return to_compact_json(build::run_test_client(c.app(), c.state(), payload, build::run_test_client_pipeline,
                                                     build::start_build_cache_cleanup));
     }},
    {"build_pick_output_path",
     [](const CommandCall& c) -> std::string {
       c.payload<records::BuildPickOutputPathPayload>();
       not_yet_available(c);
     }},
    {"java_status", [](const CommandCall& c) -> std::string { not_yet_available(c); }},
    {"java_select",
     [](const CommandCall& c) -> std::string {
       c.text("path");
       not_yet_available(c);
     }},
    {"java_download", [](const CommandCall& c) -> std::string { not_yet_available(c); }},
    {"project_create",
     [](const CommandCall& c) {
       auto payload = c.payload<records::DesktopProjectCreatePayload>();
       return to_compact_json(projects::project_create(payload));
     }},
    {"project_save",
     [](const CommandCall& c) {
       auto payload = c.payload<records::DesktopProjectSavePayload>();
       return to_compact_json(projects::project_save(payload));
     }},
    {"project_open",
     [](const CommandCall& c) {
       auto payload = c.payload<records::DesktopProjectOpenPayload>();
       return to_compact_json(projects::project_open(payload));
     }},
    {"project_list_snapshots",
     [](const CommandCall& c) {
       auto payload = c.payload<records::DesktopProjectOpenPayload>();
       return to_compact_json(projects::project_list_snapshots(payload));
     }},
    {"project_read_snapshot",
     [](const CommandCall& c) {
       auto payload = c.payload<records::DesktopProjectSnapshotReadPayload>();
       return json_optional_record(projects::project_read_snapshot(payload));
     }},
    {"project_list_recent",
     [](const CommandCall&) { return to_compact_json(projects::project_list_recent()); }},
    {"project_pick_folder",
     [](const CommandCall& c) { return json_optional_text(projects::project_pick_folder(c.app())); }},
    {"project_pick_workspace",
     [](const CommandCall& c) { return json_optional_text(projects::project_pick_workspace(c.app())); }},
    {"project_reveal_in_explorer",
     [](const CommandCall& c) {
       auto payload = c.payload<records::DesktopRevealPathPayload>();
       return json_bool(projects::project_reveal_in_explorer(payload));
     }},
    {"updater_check", [](const CommandCall& c) -> std::string { not_yet_available(c); }},
    {"updater_download", [](const CommandCall& c) -> std::string { not_yet_available(c); }},
    {"updater_install_on_quit",
     [](const CommandCall& c) -> std::string {
       c.optional_text("mode");
       not_yet_available(c);
     }},
    {"updater_get_boot_status", [](const CommandCall& c) -> std::string { not_yet_available(c); }},
    {"state_store_read",
     [](const CommandCall& c) { return json_optional_text(core::state_store_read(c.text("key"))); }},
    {"state_store_write",
     [](const CommandCall& c) {
       auto payload = c.payload<records::DesktopStateStoreWritePayload>();
       return json_bool(core::state_store_write(payload));
     }},
    {"state_store_clear",
     [](const CommandCall& c) { return json_bool(core::state_store_clear(c.text("key"))); }},
    {"runtime_config_get", [](const CommandCall&) { return to_compact_json(core::runtime_config_get()); }},
    {"runtime_config", [](const CommandCall&) { return to_compact_json(core::runtime_config()); }},
    {"runtime_config_set",
     [](const CommandCall& c) {
       auto payload = c.payload<records::DesktopRuntimeConfigSetPayload>();
       return to_compact_json(core::runtime_config_set(payload));
     }},
    {"get_capabilities", [](const CommandCall&) { return json::to_compact(core::get_capabilities()); }},
    {"auth_secure_set_session",
     [](const CommandCall& c) {
       auto payload = c.payload<records::DesktopSecureSessionState>();
       return json_bool(core::auth_secure_set_session(payload));
     }},
    {"auth_secure_get_session",
     [](const CommandCall&) { return json_optional_record(core::auth_secure_get_session()); }},
    {"auth_secure_clear_session",
     [](const CommandCall&) { return json_bool(core::auth_secure_clear_session()); }},
    {"auth_open_external",
     [](const CommandCall& c) { return json_bool(core::auth_open_external(c.text("url"))); }},
    {"auth_consume_pending_oauth_callback",
     [](const CommandCall& c) {
       return json_optional_text(core::auth_consume_pending_oauth_callback(c.state()));
     }},
    {"auth_secure_set_github_token",
     [](const CommandCall& c) { return json_bool(core::auth_secure_set_github_token(c.text("token"))); }},
    {"auth_secure_get_github_token",
     [](const CommandCall&) { return json_optional_text(core::auth_secure_get_github_token()); }},
    {"auth_secure_clear_github_token",
     [](const CommandCall&) { return json_bool(core::auth_secure_clear_github_token()); }},
};

const std::unordered_map<std::string_view, CommandBody>& command_index() {
  static const auto* index = [] {
    auto* map = new std::unordered_map<std::string_view, CommandBody>();
    for (const auto& entry : kCommands) map->emplace(entry.name, entry.body);
    return map;
  }();
  return *index;
}

/// The two runs whose failures travel inside their answer record.
bool answers_failures_in_record(std::string_view name) {
  return name == "build_jar" || name == "run_test_client";
}

}  // namespace

const json::Value* CommandCall::required(std::string_view key) const {
  const json::Value* value = args_.find(key);
  if (value == nullptr) {
    invalid(key, "command " + std::string(name_) + " missing required key " + std::string(key));
  }
  return value;
}

void CommandCall::invalid(std::string_view key, std::string_view reason) const {
  throw Failure("invalid args `" + std::string(key) + "` for command `" + std::string(name_) +
                "`: " + std::string(reason));
}

std::string CommandCall::text(std::string_view key) const {
  const json::Value* value = required(key);
  try {
    return records::from_json_value<std::string>(*value);
  } catch (const Failure& error) {
    invalid(key, error.what());
  }
}

std::optional<std::string> CommandCall::optional_text(std::string_view key) const {
  const json::Value* value = args_.find(key);
  if (value == nullptr) return std::nullopt;
  try {
    return records::from_json_value<std::optional<std::string>>(*value);
  } catch (const Failure& error) {
    invalid(key, error.what());
  }
}

template <class T>
T CommandCall::payload() const {
  const json::Value* value = required("payload");
  try {
    return records::from_json_value<T>(*value);
  } catch (const Failure& error) {
    invalid("payload", error.what());
  }
}

const std::vector<CommandEntry>& command_table() { return kCommands; }

CommandBody find_command(std::string_view name) {
  const auto& index = command_index();
  auto found = index.find(name);
  return found == index.end() ? nullptr : found->second;
}

void run_command(shell::Invocation& invocation, CommandBody body, core::AppHandle& app, AppState& state) {
  const json::Value empty_args{json::Object{}};
  const json::Value& args = invocation.args.is_object() ? invocation.args : empty_args;
  CommandCall call(invocation.command, args, app, state);
  // An error that is no failure text of a body: the two runs still answer their failed record.
  const auto internal_error = [&](const std::string& text) {
    if (answers_failures_in_record(invocation.command)) {
      invocation.resolve(build::internal_failure_answer(invocation.command, text));
    } else {
      invocation.reject(text);
    }
  };
  std::string answer;
  try {
    answer = body(call);
  } catch (const Failure& failure) {
    invocation.reject(failure.what());
    return;
  } catch (const std::exception& error) {
    internal_error("Erro interno no comando " + invocation.command + ": " + error.what());
    return;
  } catch (...) {
    internal_error("Erro interno no comando " + invocation.command + ".");
    return;
  }
  invocation.resolve(std::move(answer));
}

bool command_invoke_handler(shell::Invocation&& invocation, core::AppHandle& app,
                            std::shared_ptr<AppState> state) {
  CommandBody body = find_command(invocation.command);
  if (body == nullptr) return false;
  spawn_task([invocation = std::move(invocation), body, &app, state = std::move(state)]() mutable {
    run_command(invocation, body, app, *state);
  });
  return true;
}

}  // namespace velkor::app
