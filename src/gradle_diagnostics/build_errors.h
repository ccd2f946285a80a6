#pragma once
// What a failed build's text says: its JAR_BUILD_ code, the sentence shown for it, and the summary fields
// ("Causa principal:", "Log completo:") that the Gradle runner writes into the text.

#include <optional>
#include <string>
#include <string_view>

namespace velkor::gradle_diagnostics {

/// One of the seven JAR_BUILD_ codes for a build failure text.
std::string classify_build_error(std::string_view failure_text);
/// The fixed sentence of a code; the failure text itself for JAR_BUILD_LOCAL_FAILED or an unknown code.
std::string build_error_message(std::string_view code, std::string_view failure_text);
/// The trimmed rest after `marker` in the first "|"-separated part that begins with it (ASCII case
/// ignored) and whose rest is not blank.
std::optional<std::string> find_summary_field(std::string_view failure_text, std::string_view marker);

}  // namespace velkor::gradle_diagnostics
