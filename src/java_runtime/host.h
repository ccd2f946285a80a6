#pragma once
// What differs between systems when a Java runtime is examined: the program's file name, where system
// runtimes are found, and the signature check. Windows asks `where java` and checks Authenticode through
// signtool or PowerShell; Linux searches PATH and the JVM folders and has no signed executables, so its
// signature status is "not_applicable", which never makes a runtime invalid.
//
// Both routes are built on every system, so the Windows route runs in tests against recording stand-ins of
// its programs; make_this_host() picks the route of this build.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"

namespace velkor::java_runtime {

inline constexpr std::string_view kSignatureValid = "valid";
inline constexpr std::string_view kSignatureInvalid = "invalid";
inline constexpr std::string_view kSignatureNotApplicable = "not_applicable";

/// Time limits of the programs that an examination starts. A program that outlives its limit is ended
/// with everything it started and counts as not started, so a hanging runtime never holds a build.
struct ExamLimits {
  std::chrono::milliseconds java{60'000};
  std::chrono::milliseconds tool{60'000};  // where, signtool
  std::chrono::milliseconds powershell{120'000};
};

/// A program of the examination that could not be started, or was ended at its time limit; what() is the
/// system's error text or the time-limit text.
class StartFailure : public base::Failure {
 public:
  using base::Failure::Failure;
};

/// The text of a program ended at its time limit: "o processo não terminou em 60 s e foi encerrado".
std::string time_limit_text(std::chrono::milliseconds limit);

/// The programs of the Windows route.
struct WindowsTools {
  std::filesystem::path where;
  std::filesystem::path signtool;  // looked up on PATH: `where signtool` decides whether it exists
  std::filesystem::path powershell;
  /// where.exe and powershell.exe by their absolute paths in the system folder; bare names on a system
  /// without one.
  static WindowsTools from_system();
};

class JavaHost {
 public:
  explicit JavaHost(ExamLimits limits) : limits_(limits) {}
  virtual ~JavaHost() = default;

  /// "java.exe" or "java".
  virtual std::string_view program_name() const = 0;
  /// The system's runtimes, in search order; only paths that exist.
  virtual std::vector<std::filesystem::path> system_candidates() const = 0;
  /// kSignatureValid, kSignatureInvalid or kSignatureNotApplicable. Throws StartFailure.
  virtual std::string signature_status(const std::filesystem::path& exe) const = 0;

  const ExamLimits& limits() const { return limits_; }

 private:
  ExamLimits limits_;
};

std::unique_ptr<JavaHost> make_windows_host(WindowsTools tools, ExamLimits limits = {});
/// `jvm_dirs`: folders whose sub-folders are Java homes (/usr/lib/jvm).
std::unique_ptr<JavaHost> make_linux_host(std::vector<std::filesystem::path> jvm_dirs, ExamLimits limits = {});

/// The route of this build. On Linux the JVM folders are the list in VELKOR_JVM_DIRS (separated by ':',
/// an empty value for none), else /usr/lib/jvm.
std::unique_ptr<JavaHost> make_this_host();

/// The lines of `where`'s output that name an existing file or folder, in order: split at line feeds (a
/// carriage return before one dropped), trimmed, empty lines skipped.
std::vector<std::filesystem::path> parse_where_output(std::string_view output);

}  // namespace velkor::java_runtime
