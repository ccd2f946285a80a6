#include "java_runtime/examination.h"

#include <re2/re2.h>

#include <charconv>
#include <limits>

#include "base/ascii.h"
#include "base/path_text.h"
#include "base/utf8.h"

namespace velkor::java_runtime {

using base::path_text;
using base::text_path;

namespace {

// The patterns are read with Unicode semantics: RE2's own \s is ASCII only, so white space is spelled out
// as the characters of the Unicode White_Space property, and `.` (any character but a line feed) lets a
// carriage return at the end of a line into the capture, where the trim removes it.
#define VELKOR_WS "[\\t\\n\\v\\f\\r\\x{85}\\p{Z}]"

const RE2& java_version_regex() {
  static const RE2* re = new RE2("(?m)^" VELKOR_WS "*java\\.version" VELKOR_WS "*=" VELKOR_WS "*(.+)" VELKOR_WS "*$");
  return *re;
}
const RE2& version_regex() {
  static const RE2* re = new RE2("version" VELKOR_WS "+\"([^\"]+)\"");
  return *re;
}
const RE2& os_arch_regex() {
  static const RE2* re = new RE2("(?m)^" VELKOR_WS "*os\\.arch" VELKOR_WS "*=" VELKOR_WS "*(.+)" VELKOR_WS "*$");
  return *re;
}

#undef VELKOR_WS

bool first_capture(std::string_view text, const RE2& re, std::string& out) {
  re2::StringPiece capture;
  if (!RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), re, &capture)) return false;
  out = std::string(base::trim_white_space(std::string_view(capture.data(), capture.size())));
  return true;
}

}  // namespace

VersionOutput parse_java_version_output(std::string_view output) {
  VersionOutput parsed;
  if (!first_capture(output, java_version_regex(), parsed.version) &&
      !first_capture(output, version_regex(), parsed.version)) {
    parsed.version = std::string(kUnknown);
  }
  if (!first_capture(output, os_arch_regex(), parsed.arch)) parsed.arch = std::string(kUnknown);
  return parsed;
}

std::uint32_t java_major_version(std::string_view version) {
  std::string_view text = base::trim_white_space(version);
  if (text.size() > 1 && text.substr(0, 2) == "1.") text.remove_prefix(2);
  std::size_t digits = 0;
  while (digits < text.size() && base::ascii_is_digit(text[digits])) ++digits;
  std::uint32_t major = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + digits, major);
  (void)end;
  return error == std::errc() ? major : 0;
}

bool is_x64_arch(std::string_view arch) {
  const std::string lower = base::ascii_lower(arch);
  return lower.find("x86_64") != std::string::npos || lower.find("amd64") != std::string::npos ||
         lower.find("x64") != std::string::npos;
}

std::vector<std::string> examination_problems(std::string_view version, std::uint32_t major, std::string_view arch,
                                              std::string_view signature) {
  std::vector<std::string> problems;
  if (major != 21) {
    problems.push_back("versão " + std::string(version) + " (major " + std::to_string(major) +
                       ") incompatível, esperado Java 21");
  }
  if (!is_x64_arch(arch)) problems.push_back("arquitetura " + std::string(arch) + " incompatível, esperado x64");
  if (signature == "invalid") problems.push_back("assinatura digital inválida");
  return problems;
}

std::filesystem::path java_executable_path(std::string_view input, std::string_view program_name) {
  const std::filesystem::path path = text_path(base::trim_white_space(input));
  if (path.has_filename() && base::ascii_iequals(path_text(path.filename()), program_name)) return path;
  return path / "bin" / text_path(program_name);
}

std::filesystem::path java_home_of(const std::filesystem::path& exe) {
  const std::filesystem::path bin = exe.parent_path();
  if (bin.empty() || bin == exe) return {};
  const std::filesystem::path home = bin.parent_path();
  if (home.empty() || home == bin) return {};
  return home;
}

}  // namespace velkor::java_runtime
