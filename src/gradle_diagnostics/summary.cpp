#include "gradle_diagnostics/summary.h"

#include <re2/re2.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "base/ascii.h"
#include "base/utf8.h"

namespace velkor::gradle_diagnostics {
namespace {

using base::trim_white_space;
using base::trim_white_space_end;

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

// A compiler error (not a warning) of a source file, in javac's English or in one of its translations.
const RE2& compile_error_only_regex() {
  static const RE2* regex =
      new RE2("(?m)^(?:[A-Za-z]:)?[^:\\r\\n]+?\\.(?i:java|kt|kts|groovy|gradle)(?::" VELKOR_DIGIT "+){1,2}:" VELKOR_WS
              "*(?i:error|erro|fehler|erreur|errore|错误|錯誤|エラー|오류|ошибка|"
              "błąd|hata|chyba|fout|fel):" VELKOR_WS "+.+$");
  return *regex;
}

// A message of a source file's line whatever its kind's word: in a console of another encoding the word
// ("错误", "ошибка") arrives garbled, but the file and the line still stand. The word is captured so that a
// warning in any of javac's languages is left out.
const RE2& compile_message_any_word_regex() {
  static const RE2* regex = new RE2("(?m)^(?:[A-Za-z]:)?[^:\\r\\n]+?\\.(?i:java|kt|kts|groovy|gradle)(?::" VELKOR_DIGIT
                                    "+){1,2}:" VELKOR_WS "*([^:\\r\\n]{1,40}):" VELKOR_WS "+.+$");
  return *regex;
}

bool is_warning_word(std::string_view word) {
  static constexpr std::string_view kWarnings[] = {
      "warning",  "warnung",      "avertissement", "avvertenza",     "advertencia", "advertência",
      "aviso",    "警告",         "경고",          "предупреждение", "ostrzeżenie", "uyarı",
      "varování", "waarschuwing", "varning",       "note",           "hinweis"};
  const std::string lowered = base::ascii_lower(base::trim_white_space(word));
  for (std::string_view warning : kWarnings) {
    if (lowered == warning) return true;
  }
  return false;
}

// A Kotlin compiler error with a file URI: "e: file:///path/build.gradle.kts:12:5: message" from a build
// script, "e: file:///path/Mod.kt:12:5 message" from a Kotlin source.
const RE2& kotlin_file_error_regex() {
  static const RE2* regex = new RE2("(?im)^e:" VELKOR_WS "+file:/*.+?\\.(?:kt|kts):" VELKOR_DIGIT "+:" VELKOR_DIGIT
                                    "+(?::" VELKOR_WS "*|" VELKOR_WS "+).+$");
  return *regex;
}

const RE2& plugin_not_found_regex() {
  static const RE2* regex =
      new RE2("(Plugin \\[id: '[^'\\r\\n]+'(?:, version: '[^'\\r\\n]+')?(?:, apply: \\w+)?\\] was not found)");
  return *regex;
}

#undef VELKOR_WS
#undef VELKOR_DIGIT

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
    const std::string_view trimmed = trim_white_space(line);
    if (trimmed.starts_with("FAILURE: Build failed with an exception")) return collapse_whitespace(trimmed);
  }
  return std::nullopt;
}

std::optional<std::string> what_went_wrong(const std::vector<std::string_view>& lines) {
  constexpr std::string_view kHeader = "* What went wrong:";
  bool inside = false;
  std::vector<std::string> taken;
  for (std::string_view raw : lines) {
    const std::string_view line = trim_white_space_end(raw);
    if (!inside) {
      if (line.starts_with(kHeader)) inside = true;
      continue;
    }
    if (line.starts_with(kHeader)) continue;
    if (line.starts_with("* Try:") || line.starts_with("* Exception is:") || line.starts_with("BUILD FAILED") ||
        line.starts_with("Deprecated Gradle features were used")) {
      break;
    }
    if (trim_white_space(line).empty()) {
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
    const std::string_view trimmed = trim_white_space(line);
    if (trimmed.starts_with("Caused by:")) return collapse_whitespace(trimmed);
  }
  return std::nullopt;
}

// What made the run fail, told in the words of the line that says it, with what the user can do about it.
struct Cause {
  std::string text;
  std::optional<std::string> hint;
  std::optional<std::string> lead;  // a line of its own shown before the cause (the wrapper's download)
  bool compile_errors = false;
};

std::string cause_line(std::string_view line) {
  std::string_view text = trim_white_space(line);
  while (!text.empty() && (text.front() == '>' || text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return collapse_whitespace(text);
}

bool contains(std::string_view text, std::string_view needle) { return text.find(needle) != std::string_view::npos; }

// The first line that holds the first needle any line holds (needles in their order).
std::optional<std::string> first_line_with(const std::vector<std::string_view>& lines,
                                           std::initializer_list<std::string_view> needles) {
  for (std::string_view needle : needles) {
    for (std::string_view line : lines) {
      if (contains(line, needle)) return cause_line(line);
    }
  }
  return std::nullopt;
}

// javac names what it could not find on the line after the error's source line and its caret, indented and
// labelled in the compiler's language ("  symbol:   class Settings", "  Symbol:   Klasse Settings",
// "  符号:   变量 AbstractBlock"): that line, whatever its label, or nothing.
std::optional<std::string> missing_symbol(const std::vector<std::string_view>& lines, std::size_t error) {
  for (std::size_t at = error + 1; at < lines.size() && at <= error + 2; ++at) {
    if (trim_white_space(lines[at]) != "^") continue;
    if (at + 1 >= lines.size()) return std::nullopt;
    const std::string_view detail = lines[at + 1];
    static const RE2* labelled = new RE2("^[ \\t]+[^:\\s][^:\\r\\n]{0,30}:[ \\t]+\\S");
    if (!RE2::PartialMatch(re2::StringPiece(detail.data(), detail.size()), *labelled)) return std::nullopt;
    return collapse_whitespace(trim_white_space(detail));
  }
  return std::nullopt;
}

// What a scan of the compiler's messages takes beside the errors of a source file.
struct MessageScan {
  bool english_warnings = false;  // "warning:" lines of javac's English form too
  bool missing_symbols = false;   // each error with the symbol it misses, when javac names one
};

// The compiler's first messages, at most four, each once: errors of a source file in javac's form in any of its
// languages (or a word garbled by the console that is no warning) and Kotlin's errors, with what `scan` adds.
std::vector<std::string> compile_messages(const std::vector<std::string_view>& lines, MessageScan scan) {
  std::vector<std::string> taken;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::string_view trimmed = trim_white_space(lines[index]);
    if (trimmed.empty()) continue;
    const re2::StringPiece piece(trimmed.data(), trimmed.size());
    std::string word;
    const bool any_word = RE2::PartialMatch(piece, compile_message_any_word_regex(), &word) && !is_warning_word(word);
    if (!any_word && !RE2::PartialMatch(piece, compile_error_only_regex()) &&
        !RE2::PartialMatch(piece, kotlin_error_regex()) && !RE2::PartialMatch(piece, kotlin_file_error_regex()) &&
        !(scan.english_warnings && RE2::PartialMatch(piece, compile_error_regex()))) {
      continue;
    }
    std::string collapsed = collapse_whitespace(trimmed);
    if (scan.missing_symbols) {
      if (std::optional<std::string> symbol = missing_symbol(lines, index)) collapsed += " (" + *symbol + ")";
    }
    if (std::find(taken.begin(), taken.end(), collapsed) != taken.end()) continue;
    taken.push_back(std::move(collapsed));
    if (taken.size() == 4) break;
  }
  return taken;
}

// The first compile errors (not warnings), each with the symbol it misses: the main cause when there are any.
std::optional<std::string> compile_error_cause(const std::vector<std::string_view>& lines) {
  const std::vector<std::string> errors = compile_messages(lines, {.missing_symbols = true});
  if (errors.empty()) return std::nullopt;
  return join(errors, "; ");
}

// The compiler's messages, warnings in its English form among them, as a part of their own.
std::optional<std::string> compile_errors(const std::vector<std::string_view>& lines) {
  const std::vector<std::string> messages = compile_messages(lines, {.english_warnings = true});
  if (messages.empty()) return std::nullopt;
  return "Erros de compilação: " + join(messages, " | ");
}

constexpr std::string_view kMemoryHint =
    "Dica: o Gradle ficou sem memória; aumente org.gradle.jvmargs em gradle.properties (por exemplo "
    "-Xmx4G) e feche outros programas antes de compilar de novo.";
constexpr std::string_view kNewerJavaHint =
    "Dica: o projeto ou um dos seus plugins pede outra versão do Java que a usada no build (Java 21); confira "
    "as versões de Minecraft, do loader e dos plugins em gradle.properties e build.gradle.";
constexpr std::string_view kOlderGradleHint =
    "Dica: o Gradle do wrapper deste projeto é antigo demais para o Java em uso; atualize distributionUrl em "
    "gradle/wrapper/gradle-wrapper.properties para um Gradle que suporte esse Java.";
constexpr std::string_view kPluginHint =
    "Dica: confira o id e a versão do plugin em build.gradle e os repositórios de pluginManagement em "
    "settings.gradle.";
constexpr std::string_view kDownloadHint =
    "Dica: o wrapper não conseguiu obter a distribuição do Gradle; confira a conexão com a internet e o "
    "endereço distributionUrl em gradle/wrapper/gradle-wrapper.properties.";

std::optional<Cause> find_cause(const std::vector<std::string_view>& lines) {
  if (auto errors = compile_error_cause(lines)) return Cause{std::move(*errors), std::nullopt, std::nullopt, true};
  if (auto line = first_line_with(
          lines, {"OutOfMemoryError", "GC overhead limit exceeded", "JVM heap space is exhausted",
                  "running out of JVM memory", "Not enough memory to run compilation", "Java heap space"})) {
    return Cause{std::move(*line), std::string(kMemoryHint), std::nullopt};
  }
  if (auto line = first_line_with(lines, {"Unsupported class file major version"})) {
    return Cause{std::move(*line), std::string(kOlderGradleHint), std::nullopt};
  }
  if (auto line = first_line_with(
          lines, {"has been compiled by a more recent version of the Java Runtime", "UnsupportedClassVersionError",
                  "class file has wrong version", "invalid source release", "invalid target release",
                  "requires at least JVM runtime version", "Gradle requires JVM", "Could not target platform"})) {
    return Cause{std::move(*line), std::string(kNewerJavaHint), std::nullopt};
  }
  for (std::string_view line : lines) {
    std::string plugin;
    if (RE2::PartialMatch(re2::StringPiece(line.data(), line.size()), plugin_not_found_regex(), &plugin)) {
      return Cause{std::move(plugin), std::string(kPluginHint), std::nullopt};
    }
  }
  // The wrapper fails before Gradle starts: its download line and the exception, not the stack frames. The
  // exception is the wrapper's when it follows the download line or when the wrapper's own frames follow it.
  std::optional<std::string> download;
  std::optional<std::string> exception;
  for (std::string_view line : lines) {
    const std::string_view trimmed = trim_white_space(line);
    if (!download && !exception && trimmed.starts_with("Downloading http")) {
      download = collapse_whitespace(trimmed);
    } else if (!exception && trimmed.starts_with("Exception in thread ")) {
      exception = collapse_whitespace(trimmed);
      if (download) break;
    } else if (exception && trimmed.starts_with("at org.gradle.wrapper.")) {
      break;
    } else if (exception && !trimmed.starts_with("at ") && !trimmed.empty()) {
      exception.reset();  // the exception's frames ended without the wrapper's
    }
  }
  if (exception) return Cause{std::move(*exception), std::string(kDownloadHint), std::move(download)};
  return std::nullopt;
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
  joined.append(trim_white_space(stdout_text));
  joined.push_back('\n');
  joined.append(trim_white_space(stderr_text));
  if (trim_white_space(joined).empty()) return {"Sem logs disponíveis.", std::nullopt};

  const std::vector<std::string_view> lines = split_lines(joined);
  std::vector<std::string> parts;
  GradleSummary summary;
  if (auto part = failure_line(lines)) parts.push_back(std::move(*part));
  if (auto part = what_went_wrong(lines)) parts.push_back(std::move(*part));
  std::optional<Cause> cause = find_cause(lines);
  if (!cause) {
    if (auto line = caused_by(lines)) cause = Cause{std::move(*line), std::nullopt, std::nullopt};
  }
  if (cause) {
    if (cause->lead) parts.push_back(*cause->lead);
    parts.push_back("Causa principal: " + cause->text);
    if (cause->hint) parts.push_back(*cause->hint);
    summary.main_cause = cause->text;
  }
  // Compile errors that are the main cause are not repeated.
  if (!cause || !cause->compile_errors) {
    if (auto part = compile_errors(lines)) parts.push_back(std::move(*part));
  }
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
