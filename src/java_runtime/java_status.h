#pragma once
// The Java runtime in use: the candidates (the saved selection, the managed runtime, the system's
// runtimes), the examination of each, the selection file, and the bodies of `java_status` and
// `java_select`. Nothing is cached: every call reads the disk and runs the candidates again.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "java_runtime/host.h"
#include "records/java_records.h"

namespace velkor::java_runtime {

inline constexpr std::string_view kStatusReadyMessage = "Java 21 x64 pronto para build.";
inline constexpr std::string_view kStatusMissingMessage =
    "Java ausente. Baixe Java 21 oficial ou selecione uma instalação existente.";
/// An "invalid" status names the first runtime examined (in the order of preference) and what is wrong with it:
/// "Java detectado, mas inválido para build (<path>): <problems>."
inline constexpr std::string_view kStatusInvalidPrefix = "Java detectado, mas inválido para build (";
inline constexpr std::string_view kNotFoundMessage = "Executável java.exe não encontrado.";
inline constexpr std::string_view kValidatedMessage = "Java validado.";
inline constexpr std::string_view kManualInvalidMessage = "Java manual inválido para build.";

/// The status that builds use: never fails, every problem ends up in a record or in the status. Runs one
/// system search, then for every candidate whose program exists the program itself and the signature
/// check, one candidate after another.
records::DesktopJavaStatus resolve_java_status();
records::DesktopJavaStatus resolve_java_status(const JavaHost& host);

/// Examines one runtime. Never fails; `source` is copied into the record.
records::DesktopJavaInstallation validate_java_executable(const std::filesystem::path& exe, std::string_view source,
                                                          const JavaHost& host);

/// runtime/java/bin/<program>: where a download installs the runtime. The selection that a download writes
/// is this same path, so that runtime is examined once, as the manual candidate.
std::filesystem::path managed_java_executable(const JavaHost& host);

/// The `selected_path` text of runtime/java-selection.json exactly as stored; nullopt when the file is
/// absent, unreadable or holds no such key.
std::optional<std::string> read_java_selection();

/// Writes runtime/java-selection.json naming `exe` (its folder created when missing). Throws
/// platform::FileError with the system's text.
void write_java_selection(const std::filesystem::path& exe);

/// Body of `java_status`.
records::DesktopJavaStatus java_status();

/// Body of `java_select`: examines the runtime named by `path` (a program or a Java home folder); when it
/// is valid, saves it as the selection and answers the new status. Throws Failure with the examination's
/// message, or the file system's text.
records::DesktopJavaStatus java_select(const std::string& path);
records::DesktopJavaStatus java_select(const std::string& path, const JavaHost& host);

}  // namespace velkor::java_runtime
