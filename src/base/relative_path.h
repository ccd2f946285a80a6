#pragma once
// The rules for a path that a mod names relative to its project folder. Pure text rules; whether the place
// stays inside the folder once links are followed is the file system's question (projects/mod_files.h).

#include <algorithm>
#include <string>
#include <string_view>

#include "base/ascii.h"

namespace velkor::base {

enum class RelativePathFault {
  None,
  Empty,      // nothing left once separators are dropped
  Unsafe,     // a drive letter ("C:") or a NUL byte
  Traversal,  // a ".." component, or a ".git" one (a repository's own files: its config names commands to run)
};

struct RelativePath {
  std::string path;  // the normal form ('\' made '/', leading '/' removed); meaningful when fault is None
  RelativePathFault fault = RelativePathFault::None;
};

/// Puts `raw` into its normal form, or names the fault that keeps it from one: the Windows separator counts
/// as one, a leading separator (an absolute path) is dropped rather than refused, and the checks run in the
/// order listed above. ".git" is compared with ASCII case ignored and trailing dots and spaces dropped, as
/// Windows and case-blind file systems reach that folder. A project adds its own rule on top
/// (projects::check_relative_path).
inline RelativePath normalize_relative_path(std::string_view raw) {
  std::string text(raw);
  std::replace(text.begin(), text.end(), '\\', '/');
  const std::size_t first = text.find_first_not_of('/');
  text.erase(0, first == std::string::npos ? text.size() : first);
  if (text.empty()) return {{}, RelativePathFault::Empty};
  if (ascii_is_alpha(text[0]) && text.size() > 1 && text[1] == ':') return {{}, RelativePathFault::Unsafe};
  if (text.find('\0') != std::string::npos) return {{}, RelativePathFault::Unsafe};
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    if (end - start == 2 && text[start] == '.' && text[start + 1] == '.') return {{}, RelativePathFault::Traversal};
    std::string_view part = std::string_view(text).substr(start, end - start);
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.remove_suffix(1);
    if (ascii_iequals(part, ".git")) return {{}, RelativePathFault::Traversal};
    start = end + 1;
  }
  return {std::move(text), RelativePathFault::None};
}

}  // namespace velkor::base
