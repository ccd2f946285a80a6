#pragma once
// Whether the feed's version is newer than the running one: SemVer 2.0.0 precedence, with build metadata
// breaking a tie, and a plain text comparison for versions that are not SemVer.

#include <string_view>

namespace velkor::updater {

/// Both texts trimmed of Unicode white space and stripped of every leading lower-case "v", then parsed as
/// strict SemVer. When both parse: newer when `candidate` orders above `current` by major, minor, patch,
/// pre-release precedence and then build metadata (identifier by identifier: numbers as numbers and below
/// alphanumerics, alphanumerics as ASCII text, the longer list above on an equal start). Otherwise newer when
/// the trimmed texts (with any "v" kept) differ.
bool is_newer_version(std::string_view current, std::string_view candidate);

}  // namespace velkor::updater
