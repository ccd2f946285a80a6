#pragma once
// One running instance per user and application identifier.
//
// The first start takes an exclusive lock (a locked file; a named mutex on Windows) and listens on a local
// channel beside it (a Unix socket; a named pipe on Windows); a later start finds the lock held, hands its
// command line and working directory to the running instance over the channel, waits for the
// acknowledgement and then ends. Only peers of the same user are served on either side of the channel.
// The running instance serves many peers at once, each for a short time, so that connections that never
// send keep no later start out; a later start that tries again is still handed over once.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"

namespace velkor::platform {

/// What a later start hands to the running instance.
struct InstanceMessage {
  std::vector<std::string> args;  // the full command line, the program path first
  std::string cwd;
};

/// The running instance's side: owns the lock and the listening socket until destroyed.
class InstanceServer {
 public:
  virtual ~InstanceServer() = default;
  /// Starts serving later starts on a thread of its own; `on_message` is called on that thread, once per
  /// hand-over (however often its sender tried), after the sender has been acknowledged. Call at most once.
  virtual void start(std::function<void(InstanceMessage)> on_message) = 0;
};

enum class InstanceStatus {
  Primary,     // this process is the running instance; `server` is set
  HandedOver,  // another instance runs and has acknowledged `mine`
};

struct InstanceClaim {
  InstanceStatus status = InstanceStatus::Primary;
  std::unique_ptr<InstanceServer> server;
};

/// Setting up the lock or the socket failed; what() says which step and the system's text.
class SingleInstanceError : public base::Failure {
 public:
  using base::Failure::Failure;
};

#if !defined(_WIN32)
/// The folder holding `<key>.lock` and `<key>.sock`: $XDG_RUNTIME_DIR when it names an existing folder,
/// otherwise a folder `<key>-<uid>` of mode 0700 in the temporary folder ($TMPDIR or /tmp), created when
/// missing and refused when it is not a private folder of the current user.
std::filesystem::path single_instance_dir(std::string_view key);
#endif  // Windows names a mutex and a pipe instead (platform/windows/single_instance_names.h).

/// Becomes the running instance for `key`, or hands `mine` to the one that runs. Throws SingleInstanceError.
InstanceClaim claim_single_instance(std::string_view key, const InstanceMessage& mine);

/// The command line of the current process (program path first) and its working directory.
InstanceMessage current_instance_message();

}  // namespace velkor::platform
