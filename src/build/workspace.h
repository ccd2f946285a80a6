#pragma once
// The operations on a Gradle workspace that the build and the test client share: its folder name, the mod's
// files, the wrapper files, the Gradle command line, the log, and choosing and saving the built .jar.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"
#include "records/mod_records.h"

namespace velkor::build {

/// `gradle/wrapper/gradle-wrapper.properties` for a workspace whose mod brings none: Gradle 9.2.1.
inline constexpr std::string_view kGradleWrapperProperties =
    "distributionBase=GRADLE_USER_HOME\n"
    "distributionPath=wrapper/dists\n"
    "distributionUrl=https\\://services.gradle.org/distributions/gradle-9.2.1-bin.zip\n"
    "networkTimeout=10000\n"
    "validateDistributionUrl=true\n"
    "zipStoreBase=GRADLE_USER_HOME\n"
    "zipStorePath=wrapper/dists\n";

/// The Gradle tasks and flags of the two runs (after the wrapper's name).
inline const std::vector<std::string>& build_task_arguments() {
  static const std::vector<std::string> args{"build",         "-x",          "test", "--no-daemon", "--parallel",
                                             "--build-cache", "--stacktrace"};
  return args;
}
inline const std::vector<std::string>& run_client_task_arguments() {
  static const std::vector<std::string> args{"runClient", "--no-daemon", "--stacktrace", "--console=plain"};
  return args;
}

/// The modid as one plain folder-name part: trimmed, "mod" when empty, every character other than ASCII
/// letters, digits, '-', '_' and '.' made '_' (one '_' per character, not per byte).
std::string safe_modid(std::string_view modid);

/// "{prefix}-{safe modid}-{uuid}", e.g. "local-build-mymod-<uuid>".
std::string workspace_folder_name(std::string_view prefix, std::string_view modid, std::string_view uuid);

/// Writes the mod's files into a workspace made for this run, with the rules of a project's files (the path
/// check, Base64 contents decoded, a script made executable), but in place and unflushed: the workspace is
/// read by Gradle and thrown away, so it needs neither the staging that keeps a save all or nothing nor the
/// flushes that make it durable. Every path is checked before the first write; a file the mod names twice is
/// written as its later content. Throws Failure with the path refusal, the Base64 text or the system's text
/// (what was written before stays, with the workspace).
void write_workspace_files(const std::filesystem::path& workspace, const std::vector<records::ModFilePayload>& files);

/// Adds the wrapper files the workspace lacks (gradlew, gradlew.bat, gradle/wrapper/gradle-wrapper.jar from
/// the template embedded in the program, then the properties text). Files the mod brought are kept. Throws
/// Failure with the system's text.
void write_gradle_wrapper_files(const std::filesystem::path& workspace);

/// The program and arguments that run the wrapper with `tasks` in the workspace. On Linux: the wrapper's POSIX
/// script through /bin/sh.
struct GradleCommand {
  std::filesystem::path program;
  std::vector<std::string> args;
};
GradleCommand posix_gradle_command(const std::vector<std::string>& tasks);

/// The Windows route: `cmd.exe` from the system folder with "/d", "/s", "/c", "gradlew.bat" and the tasks.
/// `system_folder` is the Windows system folder as text (e.g. "C:\\Windows\\System32").
struct WindowsCommand {
  std::string program;
  std::vector<std::string> args;
  /// The whole command line as CreateProcessW receives it (program and arguments quoted).
  std::string command_line() const;
};
WindowsCommand windows_gradle_command(std::string_view system_folder, const std::vector<std::string>& tasks);

/// The JVM options that make Gradle's console write UTF-8 whatever the system's console encoding (a Chinese,
/// Japanese or Russian Windows would otherwise garble the compiler's messages).
inline constexpr std::string_view kGradleUtf8Options =
    "-Dfile.encoding=UTF-8 -Dstdout.encoding=UTF-8 -Dstderr.encoding=UTF-8 -Dsun.stdout.encoding=UTF-8 "
    "-Dsun.stderr.encoding=UTF-8";

/// GRADLE_OPTS for a run: the user's own options, if any, then the UTF-8 options (the later ones win).
std::string gradle_opts(std::string_view user_options);

/// The process request of a Gradle run: the wrapper in the workspace (the Windows route's command where the
/// system has a Windows system folder, else the POSIX one), no standard input, both streams
/// captured, JAVA_HOME, GRADLE_USER_HOME and GRADLE_OPTS set, the deadline, and whatever the run leaves
/// behind in its process group ended once it exits.
platform::ProcessRequest gradle_request(const std::filesystem::path& workspace, const std::vector<std::string>& tasks,
                                        const std::string& java_home, const std::filesystem::path& gradle_home,
                                        std::chrono::milliseconds deadline);

/// The log text: both streams under their headers, each without trailing white space.
std::string gradle_log_text(std::string_view stdout_text, std::string_view stderr_text);

/// Writes "gradle-build-{label}.log" into `logs` (created when missing); nothing when that fails.
std::optional<std::filesystem::path> write_gradle_log(const std::filesystem::path& logs, std::string_view label,
                                                      std::string_view stdout_text, std::string_view stderr_text);

struct JarChoice {
  std::string file_name;  // as listed (UTF-8, invalid bytes made U+FFFD)
  std::filesystem::path path;
};

/// The built .jar in `libs`: regular files (links followed) ending in ".jar" but not "-sources.jar",
/// "-javadoc.jar" or "-dev.jar" (ASCII case ignored), the shortest name first, ties in listing order.
/// Throws Failure "O build não gerou o .jar: …" with the reason in Portuguese when the folder is missing or
/// cannot be listed, or "Build concluído, mas nenhum .jar foi encontrado em build/libs." when no file is left.
JarChoice choose_jar(const std::filesystem::path& libs);

/// `path` with its last component's extension made "jar" (kept when it is "jar" in any ASCII case).
/// Trailing separators are dropped first, so a folder-like text still names a file.
std::filesystem::path with_jar_extension(const std::filesystem::path& path);

/// Where the .jar is saved: the trimmed `output_path` (joined with `file_name` when it names an existing
/// folder), else `default_folder` joined with `file_name`; then with_jar_extension.
std::filesystem::path resolve_jar_output_path(const std::optional<std::string>& output_path,
                                              const std::filesystem::path& default_folder, std::string_view file_name);

/// Writes the .jar's bytes to a temporary file beside `target` and renames it over the target, so that a
/// failed write never leaves a truncated .jar. Creates the parent folder. Throws Failure with the system's text.
void save_jar(const std::filesystem::path& target, std::string_view bytes);

}  // namespace velkor::build
