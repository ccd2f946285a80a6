#pragma once
// The command layer: the table of native commands, reading each command's arguments from the call, and
// turning a body's answer or failure into the reply to the page.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"
#include "records/json.h"
#include "core/window_port.h"
#include "shell/shell.h"

namespace velkor::app {

/// One running command: its name, the call's argument object and what the shell hands it.
class CommandCall {
 public:
  CommandCall(std::string_view name, const json::Value& args, core::AppHandle& app, AppState& state)
      : name_(name), args_(args), app_(app), state_(state) {}

  std::string_view name() const { return name_; }
  core::AppHandle& app() const { return app_; }
  AppState& state() const { return state_; }

  /// A required text argument.
  std::string text(std::string_view key) const;
  /// An optional text argument: an absent key or null gives no value.
  std::optional<std::string> optional_text(std::string_view key) const;
  /// The required `payload` argument read as its record.
  template <class T>
  T payload() const;

 private:
  const json::Value* required(std::string_view key) const;
  [[noreturn]] void invalid(std::string_view key, std::string_view reason) const;

  std::string_view name_;
  const json::Value& args_;
  core::AppHandle& app_;
  AppState& state_;
};

/// A command body as the table runs it: reads its arguments, runs, and answers compact JSON. Throws
/// velkor::Failure with the text the page receives.
using CommandBody = std::string (*)(const CommandCall& call);

struct CommandEntry {
  std::string_view name;
  CommandBody body;
};

/// Every command of the program, in table order.
const std::vector<CommandEntry>& command_table();

/// The body for an exact, case-sensitive name; nullptr when there is none.
CommandBody find_command(std::string_view name);

/// Runs one command to its end on the calling thread and answers through the invocation.
void run_command(shell::Invocation& invocation, CommandBody body, core::AppHandle& app, AppState& state);

/// The dispatcher: false for an unknown name; otherwise starts the command as its own task and returns true.
bool command_invoke_handler(shell::Invocation&& invocation, core::AppHandle& app,
                            std::shared_ptr<AppState> state);

}  // namespace velkor::app
