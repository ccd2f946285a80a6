#pragma once
// Running child processes: arguments as a list (never through a shell), output drained as it comes,
// standard input written then closed, an optional deadline that ends the whole process tree, and no
// handle or descriptor inherited beyond the three standard streams.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/failure.h"

namespace velkor::platform {

enum class Streams {
  Capture,  // stdout and stderr collected into the result
  Discard,  // stdout and stderr go to the null device
};

/// How long the output is still read after the process has exited: descendants that outlive it and hold
/// its streams open are not waited for beyond this.
inline constexpr std::chrono::seconds kDrainAfterExit{10};

struct ProcessRequest {
  /// A name without a separator is looked up on PATH.
  std::filesystem::path program;
  std::vector<std::string> args;  // without the program itself
  std::optional<std::filesystem::path> working_dir;
  std::vector<std::pair<std::string, std::string>> env_set;  // added or replaced
  std::vector<std::string> env_remove;
  /// Written to the child's standard input, which is then closed; absent: the null device.
  std::optional<std::string> stdin_data;
  /// When it passes, the whole process tree is ended and the result says timed_out.
  std::optional<std::chrono::milliseconds> deadline;
  Streams streams = Streams::Capture;
  /// When the process has exited, whatever it left running in its process group (or job) is ended as well:
  /// a daemon or helper that kept the output open must not keep the run waiting.
  bool end_group_on_exit = false;
  /// How long output is still read once the process has exited (kDrainAfterExit unless a test shortens it).
  std::chrono::milliseconds drain_after_exit = kDrainAfterExit;
  /// Called from the runner's thread with each chunk of output as it arrives (Capture only).
  std::function<void(std::string_view chunk)> on_stdout;
  std::function<void(std::string_view chunk)> on_stderr;
};

struct ProcessResult {
  /// The exit code; absent when the process was ended by a signal or the deadline.
  std::optional<int> exit_code;
  /// The signal that ended the process, when one did (the deadline's kill included).
  std::optional<int> term_signal;
  bool timed_out = false;
  std::string stdout_text;
  std::string stderr_text;
};

/// The process could not be started (or waited for); what() is the system's error text.
class SpawnError : public base::Failure {
 public:
  using base::Failure::Failure;
};

/// Starts the process and waits for it. Throws SpawnError when it cannot be started.
ProcessResult run_process(const ProcessRequest& request);

/// Starts the process with no standard streams and does not wait for it. Throws SpawnError.
void spawn_detached(const ProcessRequest& request);

}  // namespace velkor::platform
