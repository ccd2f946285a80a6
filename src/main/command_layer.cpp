#include "main/command_layer.h"

#include <exception>
#include <unordered_map>

#include "base/failure.h"
#include "core/task_pool.h"
#include "records/codec.h"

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
  throw base::Failure("invalid args `" + std::string(key) + "` for command `" + std::string(name_) +
                      "`: " + std::string(reason));
}

std::string CommandCall::text(std::string_view key) const {
  const json::Value* value = required(key);
  try {
    return records::from_json_value<std::string>(*value);
  } catch (const base::Failure& error) {
    invalid(key, error.text());
  }
}

std::optional<std::string> CommandCall::optional_text(std::string_view key) const {
  const json::Value* value = args_.find(key);
  if (value == nullptr) return std::nullopt;
  try {
    return records::from_json_value<std::optional<std::string>>(*value);
  } catch (const base::Failure& error) {
    invalid(key, error.text());
  }
}

const CommandEntry* find_command(std::string_view name) {
  const auto& index = command_index();
  auto found = index.find(name);
  return found == index.end() ? nullptr : found->second;
}

namespace {

/// How a step of a command ended: the text that resolves the call, or the one that rejects it.
struct Outcome {
  bool resolved = true;
  std::string text;
  bool returned = false;  // the step ended normally, not by an error

  void answer(shell::Invocation& invocation) && {
    if (resolved) {
      invocation.resolve(std::move(text));
    } else {
      invocation.reject(std::move(text));
    }
  }
};

/// Runs one step of a command (its body, or the rest of a run once it holds the build slot).
Outcome run_step(const shell::Invocation& invocation, const CommandEntry& command,
                 const std::function<std::string()>& step) {
  // An error that is no failure text of the body: the row's rule says whether it is still a record.
  const auto internal_error = [&](const std::string& text) {
    if (command.failures.failed_record != nullptr) return Outcome{true, command.failures.failed_record(text)};
    return Outcome{false, text};
  };
  try {
    return Outcome{true, step(), true};
  } catch (const base::Failure& failure) {
    return Outcome{false, failure.text()};
  } catch (const std::exception& error) {
    return internal_error("Erro interno no comando " + invocation.command + ": " + error.what());
  } catch (...) {
    return internal_error("Erro interno no comando " + invocation.command + ".");
  }
}

/// A run waiting for the build slot: what it needs once the slot is granted.
struct WaitingRun {
  shell::Invocation invocation;
  AfterBuildSlot after;
  const CommandEntry* command;
  std::shared_ptr<AppState> state;  // alive while the run waits and runs

  void run_holding(build::BuildSlotHold granted) {
    Outcome outcome;
    {
      const build::BuildSlotHold slot(std::move(granted));
      outcome = run_step(invocation, *command, [&] { return after.rest(slot); });
    }
    // The slot is free again before the page hears the answer, as for a run that waited with a thread.
    std::move(outcome).answer(invocation);
  }
};

}  // namespace

void run_command(shell::Invocation& invocation, const CommandEntry& command, core::AppHandle& app,
                 std::shared_ptr<AppState> state) {
  json::Value empty_args{json::Object{}};
  json::Value& args = invocation.args.is_object() ? invocation.args : empty_args;
  CommandCall call(invocation.command, args, app, *state);
  if (const CommandBody* body = std::get_if<CommandBody>(&command.body)) {
    return run_step(invocation, command, [&] { return (*body)(call); }).answer(invocation);
  }
  AfterBuildSlot after;
  Outcome outcome = run_step(invocation, command, [&] {
    after = std::get<SlotCommandBody>(command.body)(call);
    return std::string();
  });
  if (!outcome.returned) return std::move(outcome).answer(invocation);

  // The run waits holding no thread; the slot, once granted, goes on a worker with it.
  auto run = std::make_shared<WaitingRun>(WaitingRun{std::move(invocation), std::move(after), &command, state});
  build::wait_for_build_slot(
      *state, [](std::function<void()> go_on) { core::spawn_task_first(std::move(go_on)); },
      [run](build::BuildSlotHold slot) { run->run_holding(std::move(slot)); });
}

bool command_invoke_handler(shell::Invocation&& invocation, core::AppHandle& app, std::shared_ptr<AppState> state) {
  const CommandEntry* command = find_command(invocation.command);
  if (command == nullptr) return false;
  auto task = [invocation = std::move(invocation), command, &app, state = std::move(state)]() mutable {
    run_command(invocation, *command, app, std::move(state));
  };
  switch (command->lane) {
    case Lane::Window:
      core::spawn_window_task(std::move(task));
      break;
    case Lane::Network:
      core::spawn_network_task(std::move(task));
      break;
    case Lane::Workers:
      core::spawn_task(std::move(task));
      break;
  }
  return true;
}

}  // namespace velkor::app
