#include "base/base64.h"

#include <array>
#include <cstdint>

namespace velkor::base::base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xFF;
constexpr char kPad = '=';

constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> table{};
  for (auto& v : table) v = kInvalid;
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr std::array<std::uint8_t, 256> kTable = make_table();

// The two symbols of every 12-bit value, so that encoding takes two lookups per three bytes.
constexpr std::array<std::array<char, 2>, 4096> make_pairs() {
  std::array<std::array<char, 2>, 4096> pairs{};
  for (std::size_t v = 0; v < 4096; ++v) pairs[v] = {kAlphabet[v >> 6], kAlphabet[v & 0x3F]};
  return pairs;
}
constexpr std::array<std::array<char, 2>, 4096> kPairs = make_pairs();

// Each symbol's value already shifted to its place in a group's 24 bits; a symbol outside the alphabet
// sets a bit above them, so one test covers a whole group.
constexpr std::uint32_t kBad = 1u << 24;
constexpr std::array<std::array<std::uint32_t, 256>, 4> make_shifted() {
  std::array<std::array<std::uint32_t, 256>, 4> tables{};
  for (int place = 0; place < 4; ++place) {
    for (int c = 0; c < 256; ++c) {
      const std::uint8_t v = kTable[static_cast<std::size_t>(c)];
      tables[static_cast<std::size_t>(place)][static_cast<std::size_t>(c)] =
          v == kInvalid ? kBad : static_cast<std::uint32_t>(v) << (18 - 6 * place);
    }
  }
  return tables;
}
constexpr std::array<std::array<std::uint32_t, 256>, 4> kShifted = make_shifted();

DecodeError invalid_symbol(std::size_t offset, unsigned char byte) {
  return {"Invalid symbol " + std::to_string(byte) + ", offset " + std::to_string(offset) + "."};
}

}  // namespace

std::string encode(std::string_view bytes) {
  std::string out;
  out.resize((bytes.size() + 2) / 3 * 4);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0, o = 0;
  const std::size_t whole = bytes.size() / 3 * 3;
  char* fast = out.data();
  for (; i < whole; i += 3) {
    const std::uint32_t v = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
    const char* hi = kPairs[v >> 12].data();
    const char* lo = kPairs[v & 0xFFF].data();
    fast[0] = hi[0];
    fast[1] = hi[1];
    fast[2] = lo[0];
    fast[3] = lo[1];
    fast += 4;
  }
  o = static_cast<std::size_t>(fast - out.data());
  const std::size_t rest = bytes.size() - whole;
  if (rest == 1) {
    const std::uint32_t v = std::uint32_t{in[i]} << 16;
    out[o++] = kAlphabet[(v >> 18) & 0x3F];
    out[o++] = kAlphabet[(v >> 12) & 0x3F];
    out[o++] = kPad;
    out[o++] = kPad;
  } else if (rest == 2) {
    const std::uint32_t v = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8);
    out[o++] = kAlphabet[(v >> 18) & 0x3F];
    out[o++] = kAlphabet[(v >> 12) & 0x3F];
    out[o++] = kAlphabet[(v >> 6) & 0x3F];
    out[o++] = kPad;
  }
  return out;
}

std::variant<std::string, DecodeError> decode(std::string_view text) {
  std::string out;
  if (auto error = decode_into(text, out)) return std::move(*error);
  return out;
}

std::optional<DecodeError> decode_into(std::string_view text, std::string& out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  const std::size_t rem = n % 4;

  // A single dangling byte that is not in the alphabet (a stray line break, say) is reported as such,
  // before anything earlier in the text.
  if (rem == 1 && in[n - 1] != kPad && kTable[in[n - 1]] == kInvalid) return invalid_symbol(n - 1, in[n - 1]);

  // Every group but the last one (which may hold padding) is decoded in the fast loop.
  std::size_t body = n - rem;
  if (rem == 0) body = body >= 4 ? body - 4 : 0;

  // Only what the buffer lacks is filled before it is overwritten: a reused buffer costs no clearing.
  if (const std::size_t need = body / 4 * 3 + 3; out.size() < need) out.resize(need);
  char* o = out.data();
  for (std::size_t i = 0; i < body; i += 4) {
    const std::uint32_t v =
        kShifted[0][in[i]] | kShifted[1][in[i + 1]] | kShifted[2][in[i + 2]] | kShifted[3][in[i + 3]];
    if (v & kBad) {
      for (std::size_t k = 0; k < 4; ++k) {
        if (kTable[in[i + k]] == kInvalid) return invalid_symbol(i + k, in[i + k]);
      }
    }
    o[0] = static_cast<char>(v >> 16);
    o[1] = static_cast<char>(v >> 8);
    o[2] = static_cast<char>(v);
    o += 3;
  }

  // The last group: symbols, then at most padding.
  std::uint8_t morsels[4] = {0, 0, 0, 0};
  std::size_t count = 0, pads = 0, first_pad = 0;
  unsigned char last_symbol = 0;
  for (std::size_t k = 0; body + k < n; ++k) {
    const unsigned char ch = in[body + k];
    if (ch == kPad) {
      if (k < 2) return invalid_symbol(body + k, ch);
      if (pads == 0) first_pad = k;
      ++pads;
      continue;
    }
    if (pads > 0) return invalid_symbol(body + first_pad, kPad);
    const std::uint8_t m = kTable[ch];
    if (m == kInvalid) return invalid_symbol(body + k, ch);
    last_symbol = ch;
    morsels[count++] = m;
  }
  if (n != 0 && count < 2) return DecodeError{"Invalid input length: " + std::to_string(body + count)};
  if ((pads + count) % 4 != 0) return DecodeError{"Invalid padding"};

  const std::size_t tail_bytes = count * 6 / 8;
  const std::uint32_t v = (std::uint32_t{morsels[0]} << 26) | (std::uint32_t{morsels[1]} << 20) |
                          (std::uint32_t{morsels[2]} << 14) | (std::uint32_t{morsels[3]} << 8);
  const std::uint32_t unused = tail_bytes >= 4 ? 0 : (~std::uint32_t{0} >> (tail_bytes * 8));
  if ((v & unused) != 0) {
    return DecodeError{"Invalid last symbol " + std::to_string(last_symbol) + ", offset " +
                       std::to_string(body + count - 1) + "."};
  }
  for (std::size_t k = 0; k < tail_bytes; ++k) *o++ = static_cast<char>(v >> (24 - 8 * k));
  out.resize(static_cast<std::size_t>(o - out.data()));
  return std::nullopt;
}

}  // namespace velkor::base::base64
