// Single instance on Windows: a named mutex says which process is the running instance, and a named pipe
// beside it carries the hand-overs, in the wire form and with the limits of single_instance_wire.h.
//
// Both objects are the current user's: their names carry the user's SID, their security descriptors grant
// access to that user alone, the pipe rejects remote clients, and its first instance is created with
// FILE_FLAG_FIRST_PIPE_INSTANCE, so that a pipe of the same name made beforehand by anybody else makes the
// claim fail rather than listen beside it. Each end also checks that the process at the other end runs as
// the same user before it trusts it with a command line (which may carry sign-in codes).
//
// The server serves many peers at once from one thread with overlapped I/O: each peer has a short time to
// send its whole message, at most kMaxPeers are held (a new peer pushes out the one held longest), and a new
// pipe instance listens as soon as one is taken, so that stalled connections cannot keep a real second start
// out. A served peer is kept until it has read its answer and closed its end, because closing the server's
// end first may drop the answer.

#include "platform/single_instance.h"

#include <windows.h>
// After windows.h, which they build on.
#include <sddl.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/single_instance_wire.h"
#include "platform/windows/single_instance_names.h"
#include "platform/windows/wide.h"

namespace velkor::platform {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using windows::UniqueHandle;
using namespace instance_wire;

constexpr DWORD kPipeBuffer = 64 * 1024;

std::string win_error_text(const std::string& what, DWORD error = ::GetLastError()) {
  return what + ": " + std::system_category().message(static_cast<int>(error));
}

std::string utf8(std::wstring_view text) {
  if (auto narrowed = windows::narrow(text)) return *std::move(narrowed);
  // An unpaired surrogate becomes U+FFFD rather than losing the whole text.
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(std::max(size, 0)), '\0');
  if (size > 0) {
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  }
  return out;
}

/// The user SID in a token, copied out; empty when it cannot be read.
std::vector<unsigned char> token_user(HANDLE token) {
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<unsigned char> buffer(size);
  if (!::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  std::vector<unsigned char> out(::GetLengthSid(sid));
  if (!::CopySid(static_cast<DWORD>(out.size()), out.data(), sid)) return {};
  return out;
}

std::vector<unsigned char> user_of_process(DWORD pid) {
  UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return {};
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(process.get(), TOKEN_QUERY, &raw)) return {};
  UniqueHandle token(raw);
  return token_user(token.get());
}

std::vector<unsigned char> current_user() {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return {};
  UniqueHandle token(raw);
  return token_user(token.get());
}

/// Whether the process `pid` runs as the current user; false when either cannot be read.
bool same_user(DWORD pid) {
  const std::vector<unsigned char> theirs = user_of_process(pid);
  const std::vector<unsigned char> mine = current_user();
  return !theirs.empty() && !mine.empty() &&
         ::EqualSid(const_cast<unsigned char*>(theirs.data()), const_cast<unsigned char*>(mine.data()));
}

/// A security descriptor that grants every access to the current user and to nobody else.
class OwnerOnly {
 public:
  OwnerOnly() {
    const std::wstring sddl = L"D:P(A;;GA;;;" + windows::current_user_sid() + L")";
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor_, nullptr)) {
      throw SingleInstanceError(win_error_text("single instance: security descriptor"));
    }
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = descriptor_;
    attributes_.bInheritHandle = FALSE;
  }
  OwnerOnly(const OwnerOnly&) = delete;
  OwnerOnly& operator=(const OwnerOnly&) = delete;
  ~OwnerOnly() { ::LocalFree(descriptor_); }
  SECURITY_ATTRIBUTES* get() { return &attributes_; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

/// An OVERLAPPED with its own manual-reset event.
struct Overlapped {
  Overlapped() : event(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (!event) throw SingleInstanceError(win_error_text("single instance: event"));
    ov.hEvent = event.get();
  }
  void reset() {
    HANDLE e = ov.hEvent;
    ov = OVERLAPPED{};
    ov.hEvent = e;
    ::ResetEvent(e);
  }
  UniqueHandle event;
  OVERLAPPED ov{};
};

/// Waits for an overlapped call that `started` (its return value) until the deadline; cancels it when the
/// time is up. True when it completed successfully.
bool finish_io(HANDLE h, Overlapped& o, BOOL started, Clock::time_point deadline, DWORD& transferred) {
  transferred = 0;
  if (started) return ::GetOverlappedResult(h, &o.ov, &transferred, FALSE) != 0;
  if (::GetLastError() != ERROR_IO_PENDING) return false;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (::WaitForSingleObject(o.ov.hEvent, static_cast<DWORD>(std::max<long long>(left, 0))) != WAIT_OBJECT_0) {
    ::CancelIoEx(h, &o.ov);
    ::GetOverlappedResult(h, &o.ov, &transferred, TRUE);
    return false;
  }
  return ::GetOverlappedResult(h, &o.ov, &transferred, FALSE) != 0;
}

HANDLE create_pipe_instance(const std::wstring& name, SECURITY_ATTRIBUTES* security, bool first) {
  const DWORD open_mode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
  const DWORD pipe_mode = PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS;
  return ::CreateNamedPipeW(name.c_str(), open_mode, pipe_mode, PIPE_UNLIMITED_INSTANCES, kPipeBuffer, kPipeBuffer, 0,
                            security);
}

class WindowsInstanceServer final : public InstanceServer {
 public:
  WindowsInstanceServer(UniqueHandle mutex, UniqueHandle first_pipe, std::wstring pipe_name,
                        std::unique_ptr<OwnerOnly> security)
      : mutex_(std::move(mutex)),
        listening_(std::move(first_pipe)),
        pipe_name_(std::move(pipe_name)),
        security_(std::move(security)),
        stop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (!stop_) throw SingleInstanceError(win_error_text("single instance: event"));
  }

  ~WindowsInstanceServer() override {
    if (thread_.joinable()) {
      ::SetEvent(stop_.get());
      thread_.join();
    }
    // The pipe goes before the mutex: a start that finds the mutex free must be able to create the pipe.
    listening_.reset();
    mutex_.reset();
  }

  void start(std::function<void(InstanceMessage)> on_message) override {
    if (thread_.joinable()) return;
    thread_ = std::thread([this, handler = std::move(on_message)] { serve(handler); });
  }

 private:
  struct Peer {
    UniqueHandle pipe;
    Overlapped read;
    char buffer[64 * 1024];
    std::string received;
    Clock::time_point deadline;
    bool answered = false;  // acknowledged; waiting for the client to close its end
    bool pending = false;   // a read is under way: `read` and `buffer` belong to the system until it ends

    ~Peer() {
      // A call that failed at once may leave `read` marked pending, so only a real pending read is waited for.
      if (pending) {
        ::CancelIoEx(pipe.get(), &read.ov);
        DWORD ignored = 0;
        ::GetOverlappedResult(pipe.get(), &read.ov, &ignored, TRUE);
      }
    }
  };
  using PeerPtr = std::unique_ptr<Peer>;

  void serve(const std::function<void(InstanceMessage)>& handler) {
    std::deque<PeerPtr> peers;  // oldest first
    Overlapped connect;
    Listen listening = begin_connect(connect);
    std::vector<HANDLE> waits;
    for (;;) {
      const auto now = Clock::now();
      std::erase_if(peers, [&](const PeerPtr& peer) { return peer->deadline <= now; });
      DWORD timeout = INFINITE;
      for (const PeerPtr& peer : peers) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(peer->deadline - now).count();
        timeout = std::min<DWORD>(timeout, static_cast<DWORD>(std::max<long long>(left, 0)));
      }
      if (listening == Listen::Failed) timeout = std::min<DWORD>(timeout, 100);  // try to listen again shortly
      if (listening == Listen::Connected) timeout = 0;

      waits.assign({stop_.get()});
      if (listening == Listen::Pending) waits.push_back(connect.ov.hEvent);
      for (const PeerPtr& peer : peers) waits.push_back(peer->read.ov.hEvent);
      const DWORD woke = ::WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, timeout);
      if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED) break;
      if (woke == WAIT_OBJECT_0 + 1 && listening == Listen::Pending) {
        DWORD ignored = 0;
        listening =
            ::GetOverlappedResult(listening_.get(), &connect.ov, &ignored, FALSE) ? Listen::Connected : Listen::Failed;
        if (listening == Listen::Failed) listening_.reset();
      }

      std::vector<InstanceMessage> arrived;
      std::erase_if(peers, [&](PeerPtr& peer) {
        return ::WaitForSingleObject(peer->read.ov.hEvent, 0) == WAIT_OBJECT_0 && !read_done(*peer, arrived);
      });
      if (listening == Listen::Connected) {
        // The next instance listens before this one is looked at, so that the name never goes missing.
        UniqueHandle taken = std::move(listening_);
        listening = begin_connect(connect);
        accept(std::move(taken), peers, arrived);
      } else if (listening == Listen::Failed) {
        listening = begin_connect(connect);
      }

      for (auto& message : arrived) {
        try {
          if (handler) handler(std::move(message));
        } catch (...) {
          // The handler's failure must not end the server.
        }
      }
    }
    if (listening == Listen::Pending) {
      ::CancelIoEx(listening_.get(), &connect.ov);
      DWORD ignored = 0;
      ::GetOverlappedResult(listening_.get(), &connect.ov, &ignored, TRUE);
    }
  }

  enum class Listen { Pending, Connected, Failed };

  /// Waits for the next client on the listening instance, making a new instance when the last was taken.
  /// Failed when no instance could be made (the loop tries again shortly).
  Listen begin_connect(Overlapped& connect) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      if (!listening_) {
        listening_.reset(create_pipe_instance(pipe_name_, security_->get(), false));
        if (!listening_) return Listen::Failed;
      }
      connect.reset();
      if (::ConnectNamedPipe(listening_.get(), &connect.ov)) return Listen::Connected;
      switch (::GetLastError()) {
        case ERROR_IO_PENDING:
          return Listen::Pending;
        case ERROR_PIPE_CONNECTED:  // a client came between the instance's creation and this call
          return Listen::Connected;
        default:  // ERROR_NO_DATA: that client has already gone; the instance is made anew
          listening_.reset();
      }
    }
    return Listen::Failed;
  }

  /// Takes a connected instance as a peer and starts reading from it.
  void accept(UniqueHandle pipe, std::deque<PeerPtr>& peers, std::vector<InstanceMessage>& arrived) {
    ULONG pid = 0;
    if (!::GetNamedPipeClientProcessId(pipe.get(), &pid) || !same_user(pid)) return;
    auto peer = std::make_unique<Peer>();
    peer->pipe = std::move(pipe);
    peer->deadline = Clock::now() + kPeerLimit;
    // A real second start has written its whole message before it waits: it is served at once.
    if (!begin_read(*peer, arrived)) return;
    if (peers.size() == kMaxPeers) peers.pop_front();  // the peer held longest makes room
    peers.push_back(std::move(peer));
  }

  /// Reads what has arrived and starts the next read; false when the peer is done with (served and gone,
  /// malformed or gone).
  bool begin_read(Peer& peer, std::vector<InstanceMessage>& arrived) {
    for (;;) {
      peer.read.reset();
      DWORD got = 0;
      if (::ReadFile(peer.pipe.get(), peer.buffer, sizeof peer.buffer, &got, &peer.read.ov)) {
        if (!take(peer, got, arrived)) return false;
        continue;
      }
      peer.pending = ::GetLastError() == ERROR_IO_PENDING;
      return peer.pending;
    }
  }

  /// A read of the peer completed.
  bool read_done(Peer& peer, std::vector<InstanceMessage>& arrived) {
    DWORD got = 0;
    peer.pending = false;
    if (!::GetOverlappedResult(peer.pipe.get(), &peer.read.ov, &got, FALSE)) return false;
    return take(peer, got, arrived) && begin_read(peer, arrived);
  }

  /// Adds `got` bytes to what the peer sent; false when the peer is done with.
  bool take(Peer& peer, DWORD got, std::vector<InstanceMessage>& arrived) {
    if (peer.answered) return false;  // nothing may follow the message
    peer.received.append(peer.buffer, got);
    if (peer.received.size() > kMaxReceived) return false;
    std::string nonce;
    InstanceMessage message;
    switch (parse(peer.received, nonce, message)) {
      case Parse::Incomplete:
        return true;
      case Parse::Malformed:
        return false;
      case Parse::Complete:
        break;
    }
    // Acknowledged whether or not it is new: a client that missed an earlier answer asks again.
    Overlapped write;
    DWORD written = 0;
    const BOOL started = ::WriteFile(peer.pipe.get(), &kAck, 1, &written, &write.ov);
    if (!finish_io(peer.pipe.get(), write, started, peer.deadline, written) || written != 1) return false;
    if (delivered_.first_time(nonce)) arrived.push_back(std::move(message));
    peer.answered = true;
    return true;
  }

  UniqueHandle mutex_;
  UniqueHandle listening_;  // the instance waiting for the next client; empty while it is being made anew
  std::wstring pipe_name_;
  std::unique_ptr<OwnerOnly> security_;
  UniqueHandle stop_;
  std::thread thread_;
  DeliveredNames delivered_;
};

/// One attempt to hand the message over; false when nobody answered at the pipe (yet).
bool try_hand_over(const std::wstring& pipe_name, const std::string& wire) {
  const auto deadline = Clock::now() + kAttemptLimit;
  // Identification only: a server that is not who it claims to be cannot act as this user.
  UniqueHandle pipe(::CreateFileW(pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
  if (!pipe) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_ACCESS_DENIED) {
      throw SingleInstanceError("single instance: the pipe " + utf8(pipe_name) + " belongs to another user");
    }
    // Every instance is taken: wait a little for one to listen, then try again.
    if (error == ERROR_PIPE_BUSY) ::WaitNamedPipeW(pipe_name.c_str(), 200);
    return false;
  }
  // The command line may carry sign-in codes: give it only to an instance of the same user.
  ULONG pid = 0;
  if (!::GetNamedPipeServerProcessId(pipe.get(), &pid) || !same_user(pid)) {
    throw SingleInstanceError("single instance: the pipe " + utf8(pipe_name) + " belongs to another user");
  }
  // Windows lets only the process the user is working with bring a window to the front: pass
  // that right on, so the running instance can raise its window when the message arrives.
  ::AllowSetForegroundWindow(pid);
  Overlapped io;
  std::size_t sent = 0;
  while (sent < wire.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wire.size() - sent, 1u << 20));
    DWORD written = 0;
    io.reset();
    const BOOL started = ::WriteFile(pipe.get(), wire.data() + sent, chunk, &written, &io.ov);
    if (!finish_io(pipe.get(), io, started, deadline, written) || written == 0) return false;
    sent += written;
  }
  unsigned char ack = 0;
  DWORD got = 0;
  io.reset();
  const BOOL started = ::ReadFile(pipe.get(), &ack, 1, &got, &io.ov);
  return finish_io(pipe.get(), io, started, deadline, got) && got == 1 && ack == kAck;
}

/// The key as a part of an object name: a backslash would change the namespace.
std::wstring name_part(std::string_view key) {
  std::wstring out = windows::widen_lossy(key);
  std::replace(out.begin(), out.end(), L'\\', L'_');
  return out;
}

}  // namespace

namespace windows {

std::wstring current_user_sid() {
  std::vector<unsigned char> sid = current_user();
  LPWSTR text = nullptr;
  if (sid.empty() || !::ConvertSidToStringSidW(sid.data(), &text)) {
    throw SingleInstanceError(win_error_text("single instance: the current user's SID"));
  }
  std::wstring out(text);
  ::LocalFree(text);
  return out;
}

std::wstring instance_pipe_name(std::string_view key) {
  DWORD session = 0;
  ::ProcessIdToSessionId(::GetCurrentProcessId(), &session);
  return L"\\\\.\\pipe\\" + name_part(key) + L"-" + current_user_sid() + L"-" + std::to_wstring(session);
}

std::wstring instance_mutex_name(std::string_view key) {
  return L"Local\\" + name_part(key) + L"-" + current_user_sid();
}

}  // namespace windows

InstanceClaim claim_single_instance(std::string_view key, const InstanceMessage& mine) {
  const std::wstring mutex_name = windows::instance_mutex_name(key);
  const std::wstring pipe_name = windows::instance_pipe_name(key);
  auto security = std::make_unique<OwnerOnly>();

  // Every attempt carries the same name, so that the running instance takes the hand-over once.
  const std::string wire = encode(mine, new_nonce());
  const auto deadline = Clock::now() + kClaimDeadline;
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    UniqueHandle mutex(::CreateMutexW(security->get(), TRUE, mutex_name.c_str()));
    const DWORD error = ::GetLastError();
    if (!mutex) {
      if (error == ERROR_ACCESS_DENIED) {
        throw SingleInstanceError("single instance: the mutex " + utf8(mutex_name) + " belongs to another user");
      }
      throw SingleInstanceError(win_error_text("single instance: mutex " + utf8(mutex_name), error));
    }
    if (error != ERROR_ALREADY_EXISTS) {
      UniqueHandle pipe(create_pipe_instance(pipe_name, security->get(), true));
      if (!pipe) {
        throw SingleInstanceError(
            win_error_text("single instance: the pipe " + utf8(pipe_name) + " is already taken by another program"));
      }
      return InstanceClaim{
          InstanceStatus::Primary,
          std::make_unique<WindowsInstanceServer>(std::move(mutex), std::move(pipe), pipe_name, std::move(security))};
    }
    mutex.reset();
    // Another instance holds the mutex; it may still be on its way to listening.
    if (try_hand_over(pipe_name, wire)) return InstanceClaim{InstanceStatus::HandedOver, nullptr};
    if (Clock::now() >= deadline) {
      throw SingleInstanceError("single instance: the running instance did not answer at " + utf8(pipe_name));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

InstanceMessage current_instance_message() {
  InstanceMessage message;
  int count = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (argv != nullptr) {
    for (int i = 0; i < count; ++i) message.args.push_back(utf8(argv[i]));
    ::LocalFree(argv);
  }
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring cwd(size, L'\0');
  const DWORD written = size == 0 ? 0 : ::GetCurrentDirectoryW(size, cwd.data());
  cwd.resize(written < size ? written : 0);
  message.cwd = utf8(cwd);
  return message;
}

}  // namespace velkor::platform
