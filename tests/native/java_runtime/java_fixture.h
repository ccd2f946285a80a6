#pragma once
// A data folder of its own, fake Java runtimes (copies of the fake program that answer like `java`), and the
// examination route of this system against fakes of its programs.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "java_runtime/host.h"
#include "support/fake_program.h"
#include "support/json_text.h"
#include "support/skip.h"
#include "support/temp_folder.h"

namespace velkor::testing {

/// The runtime's program on this system: "java", or "java.exe" on Windows.
inline const std::string kJavaProgram = program_file("java");

/// What a runtime writes for `java -XshowSettings:properties -version`: the property listing, then the
/// banner, both to its error stream.
inline Recipe fake_java_recipe(const std::string& version = "21.0.5", const std::string& arch = "amd64",
                               int exit_code = 0) {
  return Recipe()
      .err("Property settings:\n    java.version = " + version + "\n    os.arch = " + arch + "\n\nopenjdk version \"" +
           version + "\"\n")
      .exit(exit_code);
}

inline void write_fake_java(const std::filesystem::path& path, const std::string& version = "21.0.5",
                            const std::string& arch = "amd64", int exit_code = 0) {
  write_fake_program(path, fake_java_recipe(version, arch, exit_code));
}

/// The signature status that this system's route gives a runtime that its checks pass: Linux has none.
#ifdef _WIN32
inline constexpr char kPassingSignature[] = "valid";
#else
inline constexpr char kPassingSignature[] = "not_applicable";
#endif

class JavaFixture : public ::testing::Test {
 protected:
  JavaFixture() {
    std::filesystem::create_directories(tools_);
#ifdef _WIN32
    // No runtime and no signtool known to `where`; PowerShell finds every signature valid.
    write_fake_program(tools_ / "where.exe", Recipe().exit(1));
    write_fake_program(tools_ / "powershell.exe", Recipe().out("Valid\r\n"));
#endif
  }

  std::filesystem::path data() const { return local_ / "VelkorAI"; }
  std::filesystem::path runtime() const { return data() / "runtime"; }

  /// This system's route: on Linux PATH (empty here) and the given JVM folders; on Windows the fakes above,
  /// found on PATH by their bare names.
  std::unique_ptr<java_runtime::JavaHost> route_host(std::vector<std::filesystem::path> jvm_dirs = {},
                                                     java_runtime::ExamLimits limits = {}) const {
#ifdef _WIN32
    static_cast<void>(jvm_dirs);
    return java_runtime::make_windows_host({"where", "signtool", "powershell"}, limits);
#else
    return java_runtime::make_linux_host(std::move(jvm_dirs), limits);
#endif
  }

  TempFolder temp_;
  std::filesystem::path local_ = temp_ / "local";
  ScopedEnv local_app_data_{"LOCALAPPDATA", local_.string()};
  std::filesystem::path tools_ = temp_ / "tools";
  ScopedEnv path_{"PATH", tools_.string()};
};

}  // namespace velkor::testing
