#include "platform/base64.h"

#include <array>
#include <cstdint>

namespace velkor::platform::base64 {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> make_reverse() {
  std::array<int, 256> table{};
  for (auto& entry : table) entry = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr std::array<int, 256> kReverse = make_reverse();

DecodeResult fail(std::string text) { return DecodeResult{std::nullopt, std::move(text)}; }

std::string symbol_error(unsigned char byte, std::size_t offset) {
  return "Invalid symbol " + std::to_string(byte) + ", offset " + std::to_string(offset) + ".";
}

}  // namespace

std::string encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) |
                            (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    const std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out += "==";
  } else if (rest == 2) {
    const std::uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back('=');
  }
  return out;
}

DecodeResult decode(std::string_view text) {
  if (text.size() % 4 != 0) {
    // Report a foreign symbol before the length, as it is the more telling fault.
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (kReverse[byte] < 0 && byte != '=') return fail(symbol_error(byte, i));
    }
    return fail("Invalid input length.");
  }
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int values[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if (byte == '=') {
        if (!last || k < 2) return fail("Invalid padding.");
        values[k] = 0;
        ++padding;
        continue;
      }
      if (padding > 0) return fail("Invalid padding.");
      values[k] = kReverse[byte];
      if (values[k] < 0) return fail(symbol_error(byte, i + k));
    }
    const std::uint32_t v = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
    if ((padding == 1 && (v & 0xFF) != 0) || (padding == 2 && (v & 0xFFFF) != 0)) {
      return fail("Invalid last symbol " + std::to_string(static_cast<unsigned char>(text[i + 3 - padding])) +
                  ", offset " + std::to_string(i + 3 - padding) + ".");
    }
    out.push_back(static_cast<char>((v >> 16) & 0xFF));
    if (padding < 2) out.push_back(static_cast<char>((v >> 8) & 0xFF));
    if (padding < 1) out.push_back(static_cast<char>(v & 0xFF));
  }
  return DecodeResult{std::move(out), {}};
}

}  // namespace velkor::platform::base64
