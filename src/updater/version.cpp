/*
 * Decides whether one version text orders above another. is_newer_version trims both texts, strips
 * the leading "v" and has parse cut each into a SemVer of views, which compare then walks from the
 * major number down to the build metadata. A text that breaks the grammar gives no SemVer, and the
 * decision falls back to whether the trimmed texts differ. Nothing is copied, so the views are
 * valid only while the caller's texts live.
 */
#include "updater/version.h"

#include <optional>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/utf8.h"

namespace velkor::updater {
namespace {

struct SemVer {
  std::string_view major, minor, patch;
  std::vector<std::string_view> pre;
  std::vector<std::string_view> build;
};

// An empty identifier is refused, so "1.0.0-" and "1.0.0-a..b" do not parse.
bool is_identifier(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id) {
    if (!base::ascii_is_alnum(c) && c != '-') return false;
  }
  return true;
}

bool is_numeric(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id) {
    if (!base::ascii_is_digit(c)) return false;
  }
  return true;
}

/// A numeric part: digits only, no leading zero, and within 64 bits.
bool is_version_number(std::string_view part) {
  if (!is_numeric(part) || (part.size() > 1 && part[0] == '0')) return false;
  // Two digit strings of equal length order as text just as they do by value, so the limit is
  // tested without converting: 18446744073709551615 passes and 18446744073709551616 does not.
  return part.size() < 20 || (part.size() == 20 && part <= "18446744073709551615");
}

// Returns at least one part, and keeps empty ones: "1.2." gives "1", "2" and "", which the
// callers' checks then refuse.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::optional<SemVer> parse(std::string_view text) {
  SemVer v;
  // Build metadata is cut off first because it may itself hold a "-": in "1.0.0+a-b" the dash
  // belongs to the build, not to a pre-release.
  if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
    v.build = split(text.substr(plus + 1), '.');
    for (std::string_view id : v.build) {
      if (!is_identifier(id)) return std::nullopt;
    }
    text = text.substr(0, plus);
  }
  // Only the first dash separates, so "1.0.0-rc-1" has the single pre-release identifier "rc-1".
  if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
    v.pre = split(text.substr(dash + 1), '.');
    for (std::string_view id : v.pre) {
      // Leading zeros are refused in numeric pre-release identifiers but allowed in build
      // metadata: "1.0.0-01" fails and "1.0.0+01" parses.
      if (!is_identifier(id) || (is_numeric(id) && id.size() > 1 && id[0] == '0')) return std::nullopt;
    }
    text = text.substr(0, dash);
  }
  const std::vector<std::string_view> core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  for (std::string_view part : core) {
    if (!is_version_number(part)) return std::nullopt;
  }
  v.major = core[0];
  v.minor = core[1];
  v.patch = core[2];
  return v;
}

/// Digit strings by value, without a limit on their length.
int compare_numbers(std::string_view a, std::string_view b) {
  while (a.size() > 1 && a[0] == '0') a.remove_prefix(1);
  while (b.size() > 1 && b[0] == '0') b.remove_prefix(1);
  // With the leading zeros gone, the longer string is the larger number; equal lengths compare as
  // text.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

int compare_identifier(std::string_view a, std::string_view b) {
  const bool a_num = is_numeric(a);
  const bool b_num = is_numeric(b);
  if (a_num && b_num) {
    const int by_value = compare_numbers(a, b);
    // Equal values can still differ in text, as the build identifiers "007" and "7" do. They go on
    // to the text comparison, which puts "007" first.
    if (by_value != 0) return by_value;
  } else if (a_num != b_num) {
    return a_num ? -1 : 1;
  }
  const int by_text = a.compare(b);
  return by_text < 0 ? -1 : (by_text == 0 ? 0 : 1);
}

// The first differing pair decides: "rc.2" orders below "rc.10" because 2 < 10. If one list is the
// start of the other, the longer is higher, so "rc" is below "rc.1".
int compare_lists(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (const int c = compare_identifier(a[i], b[i]); c != 0) return c;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int compare(const SemVer& a, const SemVer& b) {
  for (auto part : {&SemVer::major, &SemVer::minor, &SemVer::patch}) {
    if (const int c = compare_numbers(a.*part, b.*part); c != 0) return c;
  }
  // A release orders above any of its pre-releases.
  if (a.pre.empty() != b.pre.empty()) return a.pre.empty() ? 1 : -1;
  if (const int c = compare_lists(a.pre, b.pre); c != 0) return c;
  // Reached only when numbers and pre-release are equal. A version without build metadata has an
  // empty list, so "1.0.0" orders below "1.0.0+1".
  return compare_lists(a.build, b.build);
}

std::string_view strip_v(std::string_view text) {
  while (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  return text;
}

}  // namespace

bool is_newer_version(std::string_view current, std::string_view candidate) {
  const std::string_view current_text = base::trim_white_space(current);
  const std::string_view candidate_text = base::trim_white_space(candidate);
  const std::optional<SemVer> a = parse(strip_v(current_text));
  const std::optional<SemVer> b = parse(strip_v(candidate_text));
  // Strictly above, so an equal version is not an update.
  if (a && b) return compare(*b, *a) > 0;
  // Reached when either text is not SemVer: a current "dev" and a candidate "1.2.0" differ, which
  // counts as newer.
  return current_text != candidate_text;
}

}  // namespace velkor::updater
