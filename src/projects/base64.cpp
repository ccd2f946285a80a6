#include "projects/base64.h"

#include <array>
#include <cstdint>

namespace velkor::projects::base64 {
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
  for (; i < whole; i += 3) {
    const std::uint32_t v = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
    out[o++] = kAlphabet[(v >> 18) & 0x3F];
    out[o++] = kAlphabet[(v >> 12) & 0x3F];
    out[o++] = kAlphabet[(v >> 6) & 0x3F];
    out[o++] = kAlphabet[v & 0x3F];
  }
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
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  const std::size_t rem = n % 4;

  // A single dangling byte that is not in the alphabet (a stray line break, say) is reported as such,
  // before anything earlier in the text.
  if (rem == 1 && in[n - 1] != kPad && kTable[in[n - 1]] == kInvalid) return invalid_symbol(n - 1, in[n - 1]);

  // Every group but the last one (which may hold padding) is decoded in the fast loop.
  std::size_t body = n - rem;
  if (rem == 0) body = body >= 4 ? body - 4 : 0;

  std::string out;
  out.resize(body / 4 * 3 + 3);
  std::size_t o = 0;
  for (std::size_t i = 0; i < body; i += 4) {
    const std::uint8_t a = kTable[in[i]], b = kTable[in[i + 1]], c = kTable[in[i + 2]], d = kTable[in[i + 3]];
    if (((a | b | c | d) & 0x80) != 0) {
      for (std::size_t k = 0; k < 4; ++k) {
        if (kTable[in[i + k]] == kInvalid) return invalid_symbol(i + k, in[i + k]);
      }
    }
    const std::uint32_t v = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
    out[o++] = static_cast<char>(v >> 16);
    out[o++] = static_cast<char>(v >> 8);
    out[o++] = static_cast<char>(v);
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
  for (std::size_t k = 0; k < tail_bytes; ++k) out[o++] = static_cast<char>(v >> (24 - 8 * k));
  out.resize(o);
  return out;
}

}  // namespace velkor::projects::base64
