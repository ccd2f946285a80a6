#include "projects/text.h"

#include <array>
#include <chrono>
#include <random>

namespace velkor::projects {
std::optional<std::string> trimmed_if_present(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string_view t = trim(*text);
  if (t.empty()) return std::nullopt;
  return std::string(t);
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
