#pragma once
// Paths as the records write them: UTF-8 text, ill-formed sequences replaced by U+FFFD.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace velkor::base {

/// u8string() is the path's UTF-8 form on every platform: the native bytes unchanged on Linux (so invalid
/// sequences still reach utf8_lossy), the conversion of the wide native form on Windows.
inline std::string path_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return utf8_lossy(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

/// The path that UTF-8 text names.
inline std::filesystem::path text_path(std::string_view text) {
  return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

}  // namespace velkor::base
