#pragma once
// The command layer: the table of native commands, reading each command's arguments from the call, and
// turning a body's answer or failure into the reply to the page.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/failure.h"
#include "build/build_slot.h"
#include "core/window_port.h"
#include "main/app_state.h"
#include "records/codec.h"
#include "records/json.h"
#include "shell/shell.h"

namespace velkor::app {

/// One running command: its name, the call's argument object and what the shell hands it.
class CommandCall {
 public:
  CommandCall(std::string_view name, json::Value& args, core::AppHandle& app, AppState& state)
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
  T payload() const {
    const json::Value* value = required("payload");
    try {
      return records::from_json_value<T>(*value);
    } catch (const base::Failure& error) {
      invalid("payload", error.text());
    }
  }

  /// The `payload` argument read as payload() does, its texts moved out of the call's arguments: for a body
  /// that reads its payload once, a large one is not copied.
  template <class T>
  T take_payload() const {
    auto* value = const_cast<json::Value*>(required("payload"));  // args_ is the call's own, not const
    try {
      return records::from_json_value<T>(std::move(*value));
    } catch (const base::Failure& error) {
      invalid("payload", error.text());
    }
  }

 private:
  const json::Value* required(std::string_view key) const;
  [[noreturn]] void invalid(std::string_view key, std::string_view reason) const;

  std::string_view name_;
  json::Value& args_;
  core::AppHandle& app_;
  AppState& state_;
};

/// A command body as the table runs it: reads its arguments, runs, and answers compact JSON. Throws
/// velkor::base::Failure with the text the page receives.
using CommandBody = std::string (*)(const CommandCall& call);

/// The answer of a body that ends before the build slot: the layer waits for the slot without holding a
/// thread, then runs `rest` on a worker with the slot held, and `rest`'s answer is the command's answer.
/// `rest` owns what it uses: the call and its arguments are gone by the time it runs.
struct AfterBuildSlot {
  std::function<std::string(const build::BuildSlotHold& slot)> rest;
};

/// The body of a command that runs with the build slot held: reads its arguments and does what comes
/// before the slot, then answers the rest. Throws as CommandBody does.
using SlotCommandBody = AfterBuildSlot (*)(const CommandCall& call);

/// How a command answers an error that is no failure text of its body (an exception of another kind):
/// rejected with the internal-error text, or answered with the command's failed record made from that text.
struct FailureRule {
  /// The compact failed record for a text; nullptr when the call is rejected.
  std::string (*failed_record)(const std::string& failure_text) = nullptr;
};
inline constexpr FailureRule kRejects{};
constexpr FailureRule answers_in_record(std::string (*failed_record)(const std::string&)) noexcept {
  return FailureRule{failed_record};
}

/// Where a command's task runs (task_pool.h): on the workers; on the window lane for a body that waits
/// for a dialog, that is for the main thread; or on the network lane for a body that waits for a remote
/// server, so that a slow server never holds the workers the other commands need.
enum class Lane { Workers, Window, Network };

struct CommandEntry {
  std::string_view name;
  std::variant<CommandBody, SlotCommandBody> body;
  FailureRule failures;
  Lane lane = Lane::Workers;
};

/// Every command of the program, in table order.
const std::vector<CommandEntry>& command_table();

/// The row for an exact, case-sensitive name; nullptr when there is none.
const CommandEntry* find_command(std::string_view name);

/// Runs one command on the calling thread and answers through the invocation; a run that waits for the build
/// slot is parked there and resumed on a worker (the invocation moves with it).
void run_command(shell::Invocation& invocation, const CommandEntry& command, core::AppHandle& app,
                 std::shared_ptr<AppState> state);

/// The dispatcher: false for an unknown name; otherwise queues the command as its own task on its lane and
/// returns true.
/// The task holds `app`: run_app destroys the application only after its loop has ended, and then ends the
/// process without waiting for the tasks still running.
bool command_invoke_handler(shell::Invocation&& invocation, core::AppHandle& app, std::shared_ptr<AppState> state);

}  // namespace velkor::app
