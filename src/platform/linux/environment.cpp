#include "platform/environment.h"

#include <cstdlib>

#include "base/utf8.h"

namespace velkor::platform {

std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  std::string text(value);
  if (!base::is_valid_utf8(text)) return std::nullopt;
  return text;
}

std::optional<std::filesystem::path> env_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace velkor::platform
