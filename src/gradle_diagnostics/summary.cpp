#include "gradle_diagnostics/summary.h"

#include <re2/re2.h>

#include <vector>

#include "base/utf8.h"

namespace velkor::gradle_diagnostics {
namespace {

// RE2's \s and \d are ASCII only; these stand for the Unicode White_Space and Nd classes that the patterns
// are written against.
#define VELKOR_WS "[\\t\\n\\x{0B}\\f\\r\\x{85}\\p{Z}]"
#define VELKOR_DIGIT "\\p{Nd}"

const RE2& compile_error_regex() {
  static const RE2* regex = new RE2("(?im)^(?:[A-Za-z]:)?[^:\\r\\n]+?\\.(?:java|kt|kts|groovy|gradle)(?::" VELKOR_DIGIT
                                    "+){1,2}:" VELKOR_WS "*(?:error|warning):" VELKOR_WS "+.+$");
  return *regex;
}

const RE2& kotlin_error_regex() {
  static const RE2* regex = new RE2("(?im)^e:" VELKOR_WS "+.+\\.(?:kt|kts):" VELKOR_WS "*\\(" VELKOR_DIGIT
                                    "+," VELKOR_WS "*" VELKOR_DIGIT "+\\):" VELKOR_WS "*.+$");
  return *regex;
}

#undef VELKOR_WS
#undef VELKOR_DIGIT

std::string_view trim(std::string_view text) { return base::trim_white_space(text); }

std::string_view trim_end(std::string_view text) {
  const std::string_view trimmed = base::trim_white_space(text);
  if (trimmed.empty()) return {};
  return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size());
}

// Lines split at LF, a CR before the LF dropped. A last LF ends the last line: it does not open an empty one.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t feed = text.find('\n', start);
    const std::size_t end = feed == std::string_view::npos ? text.size() : feed;
    std::string_view line = text.substr(start, end - start);
    if (feed != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = feed == std::string_view::npos ? text.size() : feed + 1;
  }
  return lines;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(parts[i]);
  }
  return out;
}

std::optional<std::string> failure_line(const std::vector<std::string_view>& lines) {
  for (std::string_view line : lines) {
    const std::string_view trimmed = trim(line);
    if (trimmed.starts_with("FAILURE: Build failed with an exception")) return collapse_whitespace(trimmed);
  }
  return std::nullopt;
}

std::optional<std::string> what_went_wrong(const std::vector<std::string_view>& lines) {
  constexpr std::string_view kHeader = "* What went wrong:";
  bool inside = false;
  std::vector<std::string> taken;
  for (std::string_view raw : lines) {
    const std::string_view line = trim_end(raw);
    if (!inside) {
      if (line.starts_with(kHeader)) inside = true;
      continue;
    }
    if (line.starts_with(kHeader)) continue;
    if (line.starts_with("* Try:") || line.starts_with("* Exception is:") || line.starts_with("BUILD FAILED") ||
        line.starts_with("Deprecated Gradle features were used")) {
      break;
    }
    if (trim(line).empty()) {
      if (!taken.empty()) break;
      continue;
    }
    taken.push_back(collapse_whitespace(line));
    if (taken.size() == 8) break;
  }
  if (taken.empty()) return std::nullopt;
  return "What went wrong: " + join(taken, " ");
}

std::optional<std::string> caused_by(const std::vector<std::string_view>& lines) {
  for (std::string_view line : lines) {
    const std::string_view trimmed = trim(line);
    if (trimmed.starts_with("Caused by:")) return collapse_whitespace(trimmed);
  }
  return std::nullopt;
}

std::optional<std::string> compile_errors(const std::vector<std::string_view>& lines) {
  std::vector<std::string> taken;
  for (std::string_view line : lines) {
    const std::string_view trimmed = trim(line);
    if (trimmed.empty()) continue;
    const re2::StringPiece piece(trimmed.data(), trimmed.size());
    if (!RE2::PartialMatch(piece, compile_error_regex()) && !RE2::PartialMatch(piece, kotlin_error_regex())) continue;
    std::string collapsed = collapse_whitespace(trimmed);
    bool seen = false;
    for (const std::string& earlier : taken) seen = seen || earlier == collapsed;
    if (seen) continue;
    taken.push_back(std::move(collapsed));
    if (taken.size() == 4) break;
  }
  if (taken.empty()) return std::nullopt;
  return "Erros de compilação: " + join(taken, " | ");
}

}  // namespace

std::string collapse_whitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const base::Utf8Sequence seq = base::decode_utf8_at(text, pos);
    if (seq.well_formed && base::is_white_space(seq.code_point)) {
      pending_space = !out.empty();
    } else {
      if (pending_space) out.push_back(' ');
      pending_space = false;
      out.append(text.substr(pos, seq.length));
    }
    pos += seq.length;
  }
  return out;
}

GradleSummary summarize_gradle(std::string_view stdout_text, std::string_view stderr_text) {
  std::string joined;
  joined.reserve(stdout_text.size() + stderr_text.size() + 1);
  joined.append(trim(stdout_text));
  joined.push_back('\n');
  joined.append(trim(stderr_text));
  if (trim(joined).empty()) return {"Sem logs disponíveis.", std::nullopt};

  const std::vector<std::string_view> lines = split_lines(joined);
  std::vector<std::string> parts;
  GradleSummary summary;
  if (auto part = failure_line(lines)) parts.push_back(std::move(*part));
  if (auto part = what_went_wrong(lines)) parts.push_back(std::move(*part));
  if (auto cause = caused_by(lines)) {
    parts.push_back("Causa principal: " + *cause);
    summary.main_cause = std::move(*cause);
  }
  if (auto part = compile_errors(lines)) parts.push_back(std::move(*part));
  if (!parts.empty()) {
    summary.text = join(parts, " | ");
    return summary;
  }
  const std::size_t first = lines.size() > 14 ? lines.size() - 14 : 0;
  std::string tail;
  for (std::size_t i = first; i < lines.size(); ++i) {
    if (i > first) tail.append(" | ");
    tail.append(lines[i]);
  }
  summary.text = collapse_whitespace(tail);
  return summary;
}

std::string summarize_gradle_output(std::string_view stdout_text, std::string_view stderr_text) {
  return summarize_gradle(stdout_text, stderr_text).text;
}

}  // namespace velkor::gradle_diagnostics
