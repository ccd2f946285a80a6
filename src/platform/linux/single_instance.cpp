// Single instance on POSIX: flock(2) on `<key>.lock` and a Unix stream socket `<key>.sock` beside it. The
// hand-over's wire form and limits are in single_instance_wire.h.
//
// The server serves many peers at once from one thread: each has a short time to send its whole message, at
// most kMaxPeers are held at a time (a new peer pushes out the one held longest), and a message is read as
// soon as its peer is accepted, so that stalled connections, however many, cannot keep a real second start
// out. A client that gets no answer tries again with the same name, and the server hands each name over
// once, so a retried hand-over never arrives twice.

#include "platform/single_instance.h"
#include "platform/linux/unique_fd.h"
#include "platform/single_instance_wire.h"
#include "platform/system_error.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <string_view>
#include <thread>
#include <vector>

namespace velkor::platform {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using namespace instance_wire;

std::string errno_text(const char* what) { return std::string(what) + ": " + system_error_text(errno); }

using Fd = UniqueFd;

// Waits until `fd` is ready for `events` or the deadline passes.
bool wait_ready(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

// Sends all of `data` on the non-blocking socket `fd` before the deadline; false when it passes or the peer
// is gone. (Not fd_io.h's write_all, which waits without a limit.)
bool send_all(int fd, const void* data, std::size_t size, Clock::time_point deadline) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    if (!wait_ready(fd, POLLOUT, deadline)) return false;
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Receives exactly `size` bytes before the deadline; false when it passes or the peer closes first.
bool receive_all(int fd, void* data, std::size_t size, Clock::time_point deadline) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    if (!wait_ready(fd, POLLIN, deadline)) return false;
    const ssize_t n = ::recv(fd, p, size, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool peer_is_same_user(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::geteuid();
}

sockaddr_un socket_address(const fs::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof addr.sun_path) {
    throw SingleInstanceError("single instance: socket path too long: " + text);
  }
  std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
  return addr;
}

class PosixInstanceServer final : public InstanceServer {
 public:
  PosixInstanceServer(Fd lock, Fd listener, fs::path socket_path)
      : lock_(std::move(lock)), listener_(std::move(listener)), socket_path_(std::move(socket_path)) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
      throw SingleInstanceError(errno_text("single instance: pipe"));
    }
    wake_read_ = Fd(pipe_fds[0]);
    wake_write_ = Fd(pipe_fds[1]);
  }

  ~PosixInstanceServer() override {
    if (thread_.joinable()) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t n = ::write(wake_write_.get(), &byte, 1);
      thread_.join();
    }
    listener_.reset();
    ::unlink(socket_path_.c_str());
    // Closing the lock descriptor releases the lock; the lock file itself stays for the next start.
  }

  void start(std::function<void(InstanceMessage)> on_message) override {
    if (thread_.joinable()) return;
    thread_ = std::thread([this, handler = std::move(on_message)] { serve(handler); });
  }

 private:
  struct Peer {
    Fd fd;
    std::string received;
    Clock::time_point deadline;
  };

  void serve(const std::function<void(InstanceMessage)>& handler) {
    std::deque<Peer> peers;  // oldest first
    std::vector<pollfd> fds;
    for (;;) {
      // Peers whose time is up are let go; the nearest deadline bounds the wait.
      const auto now = Clock::now();
      std::erase_if(peers, [&](const Peer& peer) { return peer.deadline <= now; });
      int timeout = -1;
      for (const Peer& peer : peers) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(peer.deadline - now).count();
        timeout = timeout < 0 ? static_cast<int>(left) : std::min(timeout, static_cast<int>(left));
      }
      fds.assign({{listener_.get(), POLLIN, 0}, {wake_read_.get(), POLLIN, 0}});
      for (const Peer& peer : peers) fds.push_back({peer.fd.get(), POLLIN, 0});
      const int n = ::poll(fds.data(), fds.size(), timeout);
      if (n < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;

      std::vector<InstanceMessage> arrived;
      // Peers first: those that were accepted before this wait.
      std::size_t index = 2;
      std::erase_if(peers, [&](Peer& peer) {
        const short events = fds[index++].revents;
        return events != 0 && !read_peer(peer, arrived);
      });
      if ((fds[0].revents & POLLIN) != 0) accept_peers(peers, arrived);

      for (auto& message : arrived) {
        try {
          if (handler) handler(std::move(message));
        } catch (...) {
          // The handler's failure must not end the server.
        }
      }
    }
  }

  void accept_peers(std::deque<Peer>& peers, std::vector<InstanceMessage>& arrived) {
    for (;;) {
      Fd fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (fd.get() < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;  // EAGAIN: no more waiting; anything else: try again on the next wake
      }
      if (!peer_is_same_user(fd.get())) continue;  // another user's process: closed unheard
      Peer peer{std::move(fd), {}, Clock::now() + kPeerLimit};
      // A real second start has written its whole message before it waits: it is served at once.
      if (!read_peer(peer, arrived)) continue;
      if (peers.size() == kMaxPeers) peers.pop_front();  // the peer held longest makes room
      peers.push_back(std::move(peer));
    }
  }

  /// Reads what the peer has sent; false when the peer is done with (served, malformed or gone).
  bool read_peer(Peer& peer, std::vector<InstanceMessage>& arrived) {
    char buffer[64 * 1024];
    bool closed = false;  // a whole message that its sender stopped waiting for still counts
    for (;;) {
      const ssize_t n = ::recv(peer.fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
      if (n == 0) {
        closed = true;
        break;
      }
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        return false;
      }
      peer.received.append(buffer, static_cast<std::size_t>(n));
      if (peer.received.size() > kMaxReceived) return false;
    }
    std::string nonce;
    InstanceMessage message;
    switch (parse(peer.received, nonce, message)) {
      case Parse::Incomplete:
        return !closed;
      case Parse::Malformed:
        return false;
      case Parse::Complete:
        break;
    }
    // Acknowledged whether or not it is new: a client that missed an earlier answer asks again.
    [[maybe_unused]] const ssize_t sent = ::send(peer.fd.get(), &kAck, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (delivered_.first_time(nonce)) arrived.push_back(std::move(message));
    return false;
  }

  Fd lock_;
  Fd listener_;
  fs::path socket_path_;
  Fd wake_read_;
  Fd wake_write_;
  std::thread thread_;
  DeliveredNames delivered_;
};

std::unique_ptr<InstanceServer> listen_as_primary(Fd lock, const fs::path& socket_path) {
  const sockaddr_un addr = socket_address(socket_path);
  // We hold the lock, so a socket file left here belongs to an instance that has ended.
  ::unlink(socket_path.c_str());
  Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (listener.get() < 0) throw SingleInstanceError(errno_text("single instance: socket"));
  const mode_t old_mask = ::umask(0077);
  const int bound = ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  ::umask(old_mask);
  if (bound != 0) throw SingleInstanceError(errno_text("single instance: bind"));
  if (::listen(listener.get(), SOMAXCONN) != 0) throw SingleInstanceError(errno_text("single instance: listen"));
  return std::make_unique<PosixInstanceServer>(std::move(lock), std::move(listener), socket_path);
}

// One attempt to hand the message over; false when nobody answered at the socket (yet).
bool try_hand_over(const fs::path& socket_path, const std::string& wire) {
  const sockaddr_un addr = socket_address(socket_path);
  // Not blocking: a full queue of connections at the socket means "try again", never a wait without end.
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) throw SingleInstanceError(errno_text("single instance: socket"));
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return false;
  // The command line may carry sign-in codes: give it only to an instance of the same user.
  if (!peer_is_same_user(fd.get())) {
    throw SingleInstanceError("single instance: the socket " + socket_path.native() + " belongs to another user");
  }
  const auto deadline = Clock::now() + kAttemptLimit;
  unsigned char ack = 0;
  return send_all(fd.get(), wire.data(), wire.size(), deadline) && receive_all(fd.get(), &ack, 1, deadline) &&
         ack == kAck;
}

}  // namespace

fs::path single_instance_dir(std::string_view key) {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    std::error_code ec;
    const fs::path dir(runtime);
    if (dir.is_absolute() && fs::is_directory(dir, ec)) return dir;
  }
  fs::path temp("/tmp");
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && *tmpdir != '\0') {
    std::error_code ec;
    if (fs::path(tmpdir).is_absolute() && fs::is_directory(tmpdir, ec)) temp = tmpdir;
  }
  const fs::path dir = temp / (std::string(key) + "-" + std::to_string(::geteuid()));
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    throw SingleInstanceError(errno_text(("single instance: mkdir " + dir.native()).c_str()));
  }
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) {
    throw SingleInstanceError(errno_text(("single instance: stat " + dir.native()).c_str()));
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 0077) != 0) {
    throw SingleInstanceError("single instance: " + dir.native() + " is not a private folder of this user");
  }
  return dir;
}

InstanceClaim claim_single_instance(std::string_view key, const InstanceMessage& mine) {
  const fs::path dir = single_instance_dir(key);
  const fs::path lock_path = dir / (std::string(key) + ".lock");
  const fs::path socket_path = dir / (std::string(key) + ".sock");

  Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.get() < 0) throw SingleInstanceError(errno_text(("single instance: open " + lock_path.native()).c_str()));

  // Every attempt carries the same name, so that the running instance takes the hand-over once.
  const std::string wire = encode(mine, new_nonce());
  const auto deadline = Clock::now() + kClaimDeadline;
  for (;;) {
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
      return InstanceClaim{InstanceStatus::Primary, listen_as_primary(std::move(lock), socket_path)};
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      throw SingleInstanceError(errno_text(("single instance: flock " + lock_path.native()).c_str()));
    }
    // Another instance holds the lock; it may still be on its way to listening.
    if (try_hand_over(socket_path, wire)) return InstanceClaim{InstanceStatus::HandedOver, nullptr};
    if (Clock::now() >= deadline) {
      throw SingleInstanceError("single instance: the running instance did not answer at " + socket_path.native());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

InstanceMessage current_instance_message() {
  InstanceMessage message;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t start = 0;
  while (start < raw.size()) {
    std::size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    message.args.emplace_back(raw, start, end - start);
    start = end + 1;
  }
  std::error_code ec;
  message.cwd = fs::current_path(ec).string();
  return message;
}

}  // namespace velkor::platform
