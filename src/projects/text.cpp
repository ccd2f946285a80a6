#include "projects/text.h"

#include <chrono>
#include <random>

#include "base/clock.h"
#include "base/uuid.h"

namespace velkor::projects {

std::optional<std::string> trimmed_if_present(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string_view t = trim(*text);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

// u8string() is the path's UTF-8 form on every platform: the native bytes unchanged on Linux (so invalid
// sequences still reach utf8_lossy), the conversion of the wide native form on Windows.
std::string path_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return base::utf8_lossy(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

std::filesystem::path text_path(std::string_view text) {
  return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::int64_t now_millis() noexcept { return base::unix_millis(std::chrono::system_clock::now().time_since_epoch()); }

std::string random_uuid_v4() {
  static thread_local std::mt19937_64 engine = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }();
  base::UuidBytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); i += 8) {
    const std::uint64_t v = engine();
    for (std::size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<unsigned char>(v >> (8 * j));
  }
  return base::format_uuid_v4(bytes);
}

}  // namespace velkor::projects
