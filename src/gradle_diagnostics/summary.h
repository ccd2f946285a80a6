#pragma once
// The one-line summary of Gradle's output that a failed run shows: the failure line, the "What went wrong"
// block, the main cause (the compiler's own errors, a recognised failure with a hint of what to do, else the
// first "Caused by:") and the first compile errors, or the output's last lines when none of them is there.

#include <optional>
#include <string>
#include <string_view>

namespace velkor::gradle_diagnostics {

/// The words of `text` (split at runs of Unicode white space) joined by single spaces.
std::string collapse_whitespace(std::string_view text);

struct GradleSummary {
  std::string text;  // never empty
  /// The main-cause part's value, carried beside the text so that nothing printed by the build itself can
  /// pose as it.
  std::optional<std::string> main_cause;
};

/// The summary of a Gradle run's standard output and standard error (UTF-8 text).
GradleSummary summarize_gradle(std::string_view stdout_text, std::string_view stderr_text);

/// The summary's text alone.
std::string summarize_gradle_output(std::string_view stdout_text, std::string_view stderr_text);

}  // namespace velkor::gradle_diagnostics
