#pragma once
// The rules for a path that a mod names relative to its project folder. Pure text rules; whether the place
// stays inside the folder once links are followed is the file system's question (projects/mod_files.h).
//
// A project folder moves between machines, and most of its users are on Windows, so a path is refused on
// every system when Windows would read it as another name: a stream after a ':', a name whose trailing dots
// and spaces Windows drops, a device name, or a short (8.3) name that may stand for a refused folder.

#include <algorithm>
#include <string>
#include <string_view>

#include "base/ascii.h"

namespace velkor::base {

enum class RelativePathFault {
  None,
  Empty,      // nothing left once separators are dropped
  Unsafe,     // a ':' (a drive letter, an NTFS stream), a NUL byte, or a component Windows reads as another name
  Traversal,  // a ".." component, or a ".git" one (a repository's own files: its config names commands to run)
};

struct RelativePath {
  std::string path;  // the normal form ('\' made '/', leading '/' removed); meaningful when fault is None
  RelativePathFault fault = RelativePathFault::None;
};

/// `component` without the dots and spaces at its end, which Windows drops from a name.
constexpr std::string_view without_trailing_dots_and_spaces(std::string_view component) noexcept {
  while (!component.empty() && (component.back() == '.' || component.back() == ' ')) component.remove_suffix(1);
  return component;
}

/// True when Windows would drop part of the name `component`: it ends in a dot or a space ("." excepted, the
/// folder itself).
constexpr bool ends_in_dot_or_space(std::string_view component) noexcept {
  return component != "." && !component.empty() && (component.back() == '.' || component.back() == ' ');
}

/// True when Windows takes `component` for a device rather than a file: CON, PRN, AUX, NUL, CONIN$, CONOUT$,
/// COM1 to COM9 and LPT1 to LPT9 (also with the superscript digits ¹, ² and ³), ASCII case ignored, alone or
/// before an extension (spaces before the first dot ignored), as the versions of Windows before 11 do.
constexpr bool is_windows_device_name(std::string_view component) noexcept {
  std::string_view stem = component.substr(0, component.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  for (const std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (ascii_iequals(stem, device)) return true;
  }
  if (stem.size() < 4 || !(ascii_iequals(stem.substr(0, 3), "COM") || ascii_iequals(stem.substr(0, 3), "LPT"))) {
    return false;
  }
  const std::string_view number = stem.substr(3);
  if (number.size() == 1) return number[0] >= '1' && number[0] <= '9';
  return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";  // ¹ ² ³
}

/// True when `component`, ASCII case ignored, may be a short (8.3) name that Windows made for `name` (a name
/// such as ".git": dots at its start and no other dot). A short name is what is left of the name's letters,
/// then '~' and a tail of letters or digits, eight characters at most and without an extension (".git" has
/// none); Windows falls back on the first two letters and four hexadecimal digits before the '~', and Wine
/// puts a '_' in place of the leading dot. Only these shapes are taken, so that a mod's own names with a '~'
/// (backups, "ruby~2.png") stay allowed.
constexpr bool may_be_short_name_of(std::string_view component, std::string_view name) noexcept {
  while (!name.empty() && name.front() == '.') name.remove_prefix(1);
  const std::size_t tilde = component.find('~');
  if (component.size() > 8 || tilde == std::string_view::npos || tilde == 0 || tilde + 1 == component.size()) {
    return false;
  }
  for (const char c : component.substr(tilde + 1)) {
    if (!ascii_is_alnum(c)) return false;
  }
  std::string_view letters = component.substr(0, tilde);
  if (letters.front() == '_') letters.remove_prefix(1);
  if (letters.empty()) return false;
  if (letters.size() <= name.size() && ascii_iequals(letters, name.substr(0, letters.size()))) return true;
  if (letters.size() != 6 || name.size() < 2 || !ascii_iequals(letters.substr(0, 2), name.substr(0, 2))) return false;
  for (const char c : letters.substr(2)) {
    if (!(ascii_is_digit(c) || (ascii_lower(c) >= 'a' && ascii_lower(c) <= 'f'))) return false;
  }
  return true;
}

/// True when Windows reaches the folder `name` (such as ".git") through `component`: in any ASCII case, with
/// dots and spaces after it, or by a short name that may be its own.
constexpr bool reaches_name(std::string_view component, std::string_view name) noexcept {
  return ascii_iequals(without_trailing_dots_and_spaces(component), name) || may_be_short_name_of(component, name);
}

/// Puts `raw` into its normal form, or names the fault that keeps it from one: the Windows separator counts
/// as one and a leading separator (an absolute path) is dropped rather than refused. Then, in this order:
/// nothing left is Empty; a ':' or a NUL byte anywhere is Unsafe; and component by component, ".." or one
/// that reaches ".git" (reaches_name) is a Traversal, and one that ends in a dot or a space, or names a
/// Windows device, is Unsafe. A project adds its own rule on top (projects::check_relative_path).
inline RelativePath normalize_relative_path(std::string_view raw) {
  std::string text(raw);
  std::replace(text.begin(), text.end(), '\\', '/');
  const std::size_t first = text.find_first_not_of('/');
  text.erase(0, first == std::string::npos ? text.size() : first);
  if (text.empty()) return {{}, RelativePathFault::Empty};
  if (text.find(':') != std::string::npos || text.find('\0') != std::string::npos) {
    return {{}, RelativePathFault::Unsafe};
  }
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view part = std::string_view(text).substr(start, end - start);
    if (part == ".." || reaches_name(part, ".git")) return {{}, RelativePathFault::Traversal};
    if (ends_in_dot_or_space(part) || is_windows_device_name(part)) return {{}, RelativePathFault::Unsafe};
    start = end + 1;
  }
  return {std::move(text), RelativePathFault::None};
}

}  // namespace velkor::base
