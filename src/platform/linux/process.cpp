// Child processes on POSIX systems: posix_spawn with every descriptor close-on-exec, the child leading a
// process group of its own so that a deadline can end the whole tree, and the output drained with poll.

#include "platform/process.h"
#include "platform/linux/fd_io.h"
#include "platform/linux/unique_fd.h"
#include "platform/system_error.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

extern char** environ;

namespace velkor::platform {

namespace {

std::string error_text(int code) { return system_error_text(code); }

using Fd = UniqueFd;

struct Pipe {
  Fd read;
  Fd write;
};

Pipe make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw SpawnError(error_text(errno));
  return Pipe{Fd(fds[0]), Fd(fds[1])};
}

/// The child's environment: ours, minus the removed names, with the set names replaced or added.
std::vector<std::string> child_environment(const ProcessRequest& request) {
  std::vector<std::string> entries;
  auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  auto overridden = [&](std::string_view name) {
    for (const auto& removed : request.env_remove) {
      if (removed == name) return true;
    }
    for (const auto& [key, value] : request.env_set) {
      if (key == name) return true;
    }
    return false;
  };
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    if (!overridden(name_of(text))) entries.emplace_back(text);
  }
  for (const auto& [key, value] : request.env_set) entries.push_back(key + "=" + value);
  return entries;
}

/// Owns the spawn attribute and file-action objects for one start.
struct SpawnSetup {
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attr{};
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

struct ChildStreams {
  int stdin_fd = -1;   // -1: the null device
  int stdout_fd = -1;  // -1: the null device
  int stderr_fd = -1;
};

pid_t start(const ProcessRequest& request, const ChildStreams& streams, bool new_session) {
  SpawnSetup setup;
  int rc = 0;
  auto check = [&](int result) {
    if (result != 0 && rc == 0) rc = result;
  };
  auto wire = [&](int fd, int target, int open_flags) {
    if (fd >= 0) {
      check(posix_spawn_file_actions_adddup2(&setup.actions, fd, target));
    } else {
      check(posix_spawn_file_actions_addopen(&setup.actions, target, "/dev/null", open_flags, 0));
    }
  };
  wire(streams.stdin_fd, 0, O_RDONLY);
  wire(streams.stdout_fd, 1, O_WRONLY);
  wire(streams.stderr_fd, 2, O_WRONLY);
  // Nothing beyond the three streams reaches the child, even a descriptor that some library opened
  // without close-on-exec.
  check(posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3));
  if (request.working_dir) {
    check(posix_spawn_file_actions_addchdir_np(&setup.actions, request.working_dir->c_str()));
  }

  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (new_session) {
    flags |= POSIX_SPAWN_SETSID;
  } else {
    flags |= POSIX_SPAWN_SETPGROUP;
    check(posix_spawnattr_setpgroup(&setup.attr, 0));
  }
  check(posix_spawnattr_setflags(&setup.attr, flags));
  sigset_t empty_mask;
  sigemptyset(&empty_mask);
  check(posix_spawnattr_setsigmask(&setup.attr, &empty_mask));
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, sig);
  check(posix_spawnattr_setsigdefault(&setup.attr, &defaults));
  if (rc != 0) throw SpawnError(error_text(rc));

  const std::string program = request.program.string();
  std::vector<std::string> env = child_environment(request);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : request.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  // A name without a separator is searched on PATH (posix_spawnp); anything else is used as a path.
  const bool search = program.find('/') == std::string::npos;
  rc = search ? posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), envp.data())
              : posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), envp.data());
  if (rc != 0) throw SpawnError(error_text(rc));
  return pid;
}

/// Writes `data` to `fd` and closes it. SIGPIPE is blocked on this thread, so a child that closes its
/// input early makes the write fail with EPIPE instead of ending our process.
void feed_stdin(Fd fd, std::string data) {
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &pipe_only, &previous);
  const bool broken = !write_all(fd.get(), data) && errno == EPIPE;
  fd.reset();
  if (broken) {
    // Take the pending SIGPIPE off this thread before unblocking it.
    timespec zero{0, 0};
    while (sigtimedwait(&pipe_only, nullptr, &zero) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

/// True when the child has ended; it is left unreaped, so that its process id (and with it the id of its
/// process group) cannot be taken by another process while the group is still signalled.
bool has_exited(pid_t pid, bool block) {
  siginfo_t info{};
  for (;;) {
    info.si_pid = 0;
    const int rc = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | (block ? 0 : WNOHANG));
    if (rc == 0) return info.si_pid == pid;
    if (errno != EINTR) return true;  // nothing left to wait for: the caller's waitpid reports it
  }
}

/// A descriptor that becomes readable when the child ends, or -1 where the kernel has none.
int watch_exit(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

}  // namespace

ProcessResult run_process(const ProcessRequest& request) {
  const bool capture = request.streams == Streams::Capture;
  std::optional<Pipe> in_pipe;
  std::optional<Pipe> out_pipe;
  std::optional<Pipe> err_pipe;
  if (request.stdin_data) in_pipe = make_pipe();
  if (capture) {
    out_pipe = make_pipe();
    err_pipe = make_pipe();
  }
  ChildStreams streams;
  if (in_pipe) streams.stdin_fd = in_pipe->read.get();
  if (out_pipe) streams.stdout_fd = out_pipe->write.get();
  if (err_pipe) streams.stderr_fd = err_pipe->write.get();

  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = start(request, streams, false);

  // Our copies of the child's ends must go, or end of output would never arrive.
  std::thread writer;
  if (in_pipe) {
    in_pipe->read.reset();
    writer = std::thread(feed_stdin, std::move(in_pipe->write), *request.stdin_data);
  }
  if (out_pipe) out_pipe->write.reset();
  if (err_pipe) err_pipe->write.reset();

  ProcessResult result;
  std::exception_ptr callback_error;
  bool killed = false;
  std::optional<std::chrono::steady_clock::time_point> give_up;  // after a kill, for escaped descendants
  auto kill_tree = [&] {
    if (!killed) {
      ::kill(-pid, SIGKILL);
      killed = true;
      result.timed_out = true;
      give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    }
  };

  if (capture) {
    Fd* sources[2] = {&out_pipe->read, &err_pipe->read};
    std::string* sinks[2] = {&result.stdout_text, &result.stderr_text};
    const std::function<void(std::string_view)>* callbacks[2] = {&request.on_stdout, &request.on_stderr};
    Fd exit_watch(watch_exit(pid));
    // Once the child has exited, what is still to come is read for a bounded time only: a descendant that
    // holds the streams open must not turn a finished run into a wait for the deadline.
    std::optional<std::chrono::steady_clock::time_point> drain_until;
    auto note_exit = [&] {
      if (drain_until || killed || !has_exited(pid, false)) return;
      if (request.end_group_on_exit) ::kill(-pid, SIGKILL);
      drain_until = std::chrono::steady_clock::now() + request.drain_after_exit;
      exit_watch.reset();
    };
    char buffer[65536];
    while (*sources[0] || *sources[1]) {
      if (!exit_watch && !drain_until && !killed) note_exit();  // no exit descriptor: checked at every wake-up
      int timeout_ms = -1;
      const auto now = std::chrono::steady_clock::now();
      auto bound = [&](std::chrono::steady_clock::time_point due) {
        const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1);
        timeout_ms = timeout_ms < 0 ? ms : std::min(timeout_ms, ms);
      };
      if (give_up) {
        if (now >= *give_up) break;
        bound(*give_up);
      } else if (drain_until) {
        if (now >= *drain_until) break;
        bound(*drain_until);
      } else {
        if (request.deadline) {
          const auto due = started + *request.deadline;
          if (now >= due) {
            kill_tree();
            continue;
          }
          bound(due);
        }
        if (!exit_watch) bound(now + std::chrono::milliseconds(50));
      }
      pollfd fds[3];
      nfds_t count = 0;
      int index_of[3] = {-1, -1, -1};
      for (int s = 0; s < 2; ++s) {
        if (*sources[s]) {
          fds[count] = pollfd{sources[s]->get(), POLLIN, 0};
          index_of[count] = s;
          ++count;
        }
      }
      if (exit_watch) {
        fds[count] = pollfd{exit_watch.get(), POLLIN, 0};
        index_of[count] = 2;
        ++count;
      }
      const int ready = ::poll(fds, count, timeout_ms);
      if (ready < 0) {
        if (errno == EINTR) continue;
        break;
      }
      for (nfds_t k = 0; k < count; ++k) {
        if (fds[k].revents == 0) continue;
        const int s = index_of[k];
        if (s == 2) {
          note_exit();
          continue;
        }
        const ssize_t got = ::read(sources[s]->get(), buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) {
          sources[s]->reset();
          continue;
        }
        const std::string_view chunk(buffer, static_cast<std::size_t>(got));
        sinks[s]->append(chunk);
        if (*callbacks[s] && !callback_error) {
          // A throwing callback must not leave the child unreaped or the writer thread running: the run
          // goes on to its end without further callbacks, and the exception is rethrown afterwards.
          try {
            (*callbacks[s])(chunk);
          } catch (...) {
            callback_error = std::current_exception();
          }
        }
      }
    }
  } else if (request.deadline) {
    // No output to drain: poll the child until it ends or the deadline passes.
    const auto due = started + *request.deadline;
    int status = 0;
    for (;;) {
      if (has_exited(pid, false)) {
        if (request.end_group_on_exit) ::kill(-pid, SIGKILL);
        status = wait_for(pid);
        if (writer.joinable()) writer.join();
        if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
        if (status >= 0 && WIFSIGNALED(status)) result.term_signal = WTERMSIG(status);
        return result;
      }
      if (std::chrono::steady_clock::now() >= due) {
        kill_tree();
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // The output is closed; the child may still be running (it closed its streams, or it has a deadline).
  int status = 0;
  if (request.deadline && !killed) {
    const auto due = started + *request.deadline;
    for (;;) {
      if (has_exited(pid, false)) {
        if (request.end_group_on_exit) ::kill(-pid, SIGKILL);
        status = wait_for(pid);
        break;
      }
      if (std::chrono::steady_clock::now() >= due) {
        kill_tree();
        status = wait_for(pid);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  } else {
    if (request.end_group_on_exit && !killed && has_exited(pid, true)) ::kill(-pid, SIGKILL);
    status = wait_for(pid);
  }
  if (writer.joinable()) writer.join();
  if (callback_error) std::rethrow_exception(callback_error);
  if (status >= 0 && WIFEXITED(status) && !killed) result.exit_code = WEXITSTATUS(status);
  if (status >= 0 && WIFSIGNALED(status)) result.term_signal = WTERMSIG(status);
  return result;
}

void spawn_detached(const ProcessRequest& request) {
  const pid_t pid = start(request, ChildStreams{}, true);
  // Reap the child when it ends so that it leaves no zombie behind; nothing waits for this thread.
  std::thread([pid] { wait_for(pid); }).detach();
}

}  // namespace velkor::platform
