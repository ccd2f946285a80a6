#include "projects/text.h"

#include <array>
#include <chrono>
#include <random>

namespace velkor::projects {
namespace {

bool is_white_space(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Length of the well-formed UTF-8 sequence at `pos`, or the length of its maximal ill-formed subpart
// (at least 1) with `ok` false.
std::size_t sequence_at(std::string_view s, std::size_t pos, bool& ok, char32_t& cp) noexcept {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  ok = false;
  cp = 0xFFFD;
  if (b0 < 0x80) {
    ok = true;
    cp = b0;
    return 1;
  }
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    cp = 0xFFFD;
    return 1;
  }
  std::size_t len = 1;
  for (std::size_t i = 0; i < need; ++i) {
    if (pos + len >= s.size()) {
      cp = 0xFFFD;
      return len;
    }
    const auto b = static_cast<unsigned char>(s[pos + len]);
    if (b < lo || b > hi) {
      cp = 0xFFFD;
      return len;
    }
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    ++len;
  }
  ok = true;
  return len;
}

// Start of the last code point that ends at `end` (end > 0), assuming well-formed text; falls back to one
// byte when the tail is not a well-formed sequence.
std::size_t last_start(std::string_view s, std::size_t end) noexcept {
  std::size_t start = end - 1;
  int back = 0;
  while (start > 0 && back < 3 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
    --start;
    ++back;
  }
  bool ok;
  char32_t cp;
  if (sequence_at(s, start, ok, cp) == end - start && ok) return start;
  return end - 1;
}

}  // namespace

std::string_view trim(std::string_view text) noexcept {
  std::size_t begin = 0;
  while (begin < text.size()) {
    bool ok;
    char32_t cp;
    const std::size_t len = sequence_at(text, begin, ok, cp);
    if (!ok || !is_white_space(cp)) break;
    begin += len;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t start = last_start(text, end);
    bool ok;
    char32_t cp;
    const std::size_t len = sequence_at(text, start, ok, cp);
    if (!ok || start + len != end || !is_white_space(cp)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool same_path_text(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool is_valid_utf8(std::string_view bytes) noexcept {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // ASCII runs are the common case.
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    bool ok;
    char32_t cp;
    pos += sequence_at(bytes, pos, ok, cp);
    if (!ok) return false;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t run = pos;
    while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) ++run;
    out.append(bytes.substr(pos, run - pos));
    pos = run;
    if (pos >= bytes.size()) break;
    bool ok;
    char32_t cp;
    const std::size_t len = sequence_at(bytes, pos, ok, cp);
    if (ok) {
      out.append(bytes.substr(pos, len));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    pos += len;
  }
  return out;
}

std::string path_text(const std::filesystem::path& path) {
  // On POSIX the native form is bytes; invalid sequences become U+FFFD.
  return utf8_lossy(path.native());
}

std::filesystem::path text_path(std::string_view text) { return std::filesystem::path(std::string(text)); }

std::int64_t now_millis() noexcept {
  using namespace std::chrono;
  const auto since = system_clock::now().time_since_epoch();
  if (since.count() < 0) return 0;
  const auto secs = duration_cast<seconds>(since);
  const auto millis = duration_cast<milliseconds>(since - secs);
  return static_cast<std::int64_t>(secs.count()) * 1000 + static_cast<std::int64_t>(millis.count());
}

std::string random_uuid_v4() {
  static thread_local std::mt19937_64 engine = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }();
  std::array<unsigned char, 16> bytes{};
  for (std::size_t i = 0; i < 16; i += 8) {
    const std::uint64_t v = engine();
    for (std::size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<unsigned char>(v >> (8 * j));
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(hex[bytes[i] >> 4]);
    out.push_back(hex[bytes[i] & 0x0F]);
  }
  return out;
}

}  // namespace velkor::projects
