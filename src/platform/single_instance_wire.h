#pragma once
// The hand-over's wire form and its limits, one for every platform's channel (a Unix socket, a named pipe).
//
// Client → server: "VKS2", 16 random bytes that name this hand-over, a 32-bit count of texts, then each text
// as a 32-bit length and its bytes: the arguments in order, then the working directory. The server answers
// one byte (kAck) once it has read the whole message. Integers are in host byte order (both ends are the same
// program on the same machine).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <string_view>

#include "platform/single_instance.h"

namespace velkor::platform::instance_wire {

constexpr unsigned char kAck = 0x06;
constexpr std::uint32_t kMaxTexts = 65536;
constexpr std::uint32_t kMaxText = 1u << 20;               // one argument
constexpr std::size_t kMaxMessage = std::size_t{8} << 20;  // the whole hand-over
constexpr std::size_t kMaxReceived = kMaxMessage + 64;     // bytes a peer may send before it is let go
constexpr auto kPeerLimit = std::chrono::seconds(2);       // for a peer to send its whole message
constexpr std::size_t kMaxPeers = 32;                      // held at the same time
constexpr std::size_t kRememberedHandOvers = 1024;         // names of delivered hand-overs kept
constexpr auto kAttemptLimit = std::chrono::seconds(2);    // a client's wait for one attempt's answer
constexpr auto kClaimDeadline = std::chrono::seconds(10);

/// A fresh name for one hand-over.
std::string new_nonce();

/// The message in the wire form, under the name `nonce`.
std::string encode(const InstanceMessage& message, const std::string& nonce);

enum class Parse { Incomplete, Malformed, Complete };

/// Reads one hand-over from what a peer sent so far; `nonce` and `out` are set when it is Complete.
Parse parse(std::string_view bytes, std::string& nonce, InstanceMessage& out);

/// The names of the hand-overs already delivered, so that a retried one is delivered once.
class DeliveredNames {
 public:
  /// True the first time `nonce` is seen (the oldest names are forgotten beyond kRememberedHandOvers).
  bool first_time(const std::string& nonce);

 private:
  std::set<std::string> seen_;
  std::deque<std::string> order_;
};

}  // namespace velkor::platform::instance_wire
