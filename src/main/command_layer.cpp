#include "main/command_layer.h"

#include <exception>
#include <unordered_map>

#include "main/task_pool.h"
#include "records/failure.h"
#include "records/records.h"

namespace velkor::app {
namespace {

const std::unordered_map<std::string_view, const CommandEntry*>& command_index() {
  static const auto* index = [] {
    auto* map = new std::unordered_map<std::string_view, const CommandEntry*>();
    for (const auto& entry : command_table()) map->emplace(entry.name, &entry);
    return map;
  }();
  return *index;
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

const CommandEntry* find_command(std::string_view name) {
  const auto& index = command_index();
  auto found = index.find(name);
  return found == index.end() ? nullptr : found->second;
}

void run_command(shell::Invocation& invocation, const CommandEntry& command, core::AppHandle& app, AppState& state) {
  const json::Value empty_args{json::Object{}};
  const json::Value& args = invocation.args.is_object() ? invocation.args : empty_args;
  CommandCall call(invocation.command, args, app, state);
  // An error that is no failure text of the body: the row's rule says whether it is still a record.
  const auto internal_error = [&](const std::string& text) {
    if (command.failures.failed_record != nullptr) {
      invocation.resolve(command.failures.failed_record(text));
    } else {
      invocation.reject(text);
    }
  };
  std::string answer;
  try {
    answer = command.body(call);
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

bool command_invoke_handler(shell::Invocation&& invocation, core::AppHandle& app, std::shared_ptr<AppState> state) {
  const CommandEntry* command = find_command(invocation.command);
  if (command == nullptr) return false;
  spawn_task([invocation = std::move(invocation), command, &app, state = std::move(state)]() mutable {
    run_command(invocation, *command, app, *state);
  });
  return true;
}

}  // namespace velkor::app
