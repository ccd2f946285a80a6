/*
 * Encodes a hand-over as one byte string, parses it back from however much has arrived, and
 * remembers recent nonces so a repeated hand-over is recognised. The layout is magic, nonce, text
 * count, then each text after its length, with the working directory last. One argument "a" and
 * directory "/" give a count of 2 and 24 + 5 + 5 = 34 bytes.
 */
#include "platform/single_instance_wire.h"

#include <cstring>
#include <random>
#include <vector>

namespace velkor::platform::instance_wire {
namespace {

constexpr char kMagic[4] = {'V', 'K', 'S', '2'};
constexpr std::size_t kNonceSize = 16;

// Integers go out in the machine's own byte order, which read_u32 expects as well; both ends run
// on the same machine.
void append_u32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }

std::uint32_t read_u32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, sizeof v);
  return v;
}

}  // namespace

std::string new_nonce() {
  std::string nonce(kNonceSize, '\0');
  std::random_device random;
  for (char& c : nonce) c = static_cast<char>(random() & 0xFF);
  return nonce;
}

std::string encode(const InstanceMessage& message, const std::string& nonce) {
  std::string out(kMagic, sizeof kMagic);
  out += nonce;
  append_u32(out, static_cast<std::uint32_t>(message.args.size() + 1));
  for (const auto& arg : message.args) {
    append_u32(out, static_cast<std::uint32_t>(arg.size()));
    out += arg;
  }
  append_u32(out, static_cast<std::uint32_t>(message.cwd.size()));
  out += message.cwd;
  return out;
}

Parse parse(std::string_view bytes, std::string& nonce, InstanceMessage& out) {
  const std::size_t header = sizeof kMagic + kNonceSize + sizeof(std::uint32_t);
  if (bytes.size() < sizeof kMagic) {
    // A short input is judged by the bytes it has: "VK" may still grow into the magic, "VX"
    // cannot.
    return std::memcmp(bytes.data(), kMagic, bytes.size()) == 0 ? Parse::Incomplete : Parse::Malformed;
  }
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return Parse::Malformed;
  if (bytes.size() < header) return Parse::Incomplete;
  const std::uint32_t count = read_u32(bytes, header - sizeof(std::uint32_t));
  if (count == 0 || count > kMaxTexts) return Parse::Malformed;
  std::vector<std::string> texts;
  std::size_t at = header;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (bytes.size() < at + sizeof(std::uint32_t)) return Parse::Incomplete;
    const std::uint32_t len = read_u32(bytes, at);
    if (len > kMaxText) return Parse::Malformed;
    at += sizeof(std::uint32_t);
    // Checked before asking for more bytes, so an oversized message is refused without waiting for
    // it to arrive.
    if (at + len > header + kMaxMessage) return Parse::Malformed;
    if (bytes.size() < at + len) return Parse::Incomplete;
    texts.emplace_back(bytes.substr(at, len));
    at += len;
  }
  if (at != bytes.size()) return Parse::Malformed;  // nothing may follow the message
  // The outputs are written only from here on, so an incomplete or malformed input leaves them
  // untouched.
  nonce.assign(bytes.substr(sizeof kMagic, kNonceSize));
  out.cwd = std::move(texts.back());
  texts.pop_back();
  out.args = std::move(texts);
  return Parse::Complete;
}

bool DeliveredNames::first_time(const std::string& nonce) {
  if (!seen_.insert(nonce).second) return false;
  order_.push_back(nonce);
  // The oldest nonce is forgotten first, which bounds the memory; a repeat does not renew its
  // place.
  if (order_.size() > kRememberedHandOvers) {
    seen_.erase(order_.front());
    order_.pop_front();
  }
  return true;
}

}  // namespace velkor::platform::instance_wire
