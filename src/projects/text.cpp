#include "projects/text.h"

#include <chrono>

#include "base/clock.h"

namespace velkor::projects {

std::optional<std::string> trimmed_if_present(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string_view t = base::trim_white_space(*text);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

std::int64_t now_millis() noexcept { return base::unix_millis(std::chrono::system_clock::now().time_since_epoch()); }

}  // namespace velkor::projects
