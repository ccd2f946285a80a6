#pragma once
// A data folder of its own, fake Java runtimes (shell scripts that answer like `java`), and recording
// stand-ins of the Windows programs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/skip.h"
#include "support/temp_folder.h"

namespace velkor::testing {

/// A `java` that writes a property listing (to its error stream, as real runtimes do). Shell built-ins
/// only, since the tests run it with a PATH of their own.
inline void write_fake_java(const std::filesystem::path& path, const std::string& version = "21.0.5",
                            const std::string& arch = "amd64", int exit_code = 0) {
  write_script(path, "printf '%s\\n' 'Property settings:' '    java.version = " + version + "' '    os.arch = " + arch +
                         "' '' 'openjdk version \"" + version + "\"' >&2\nexit " + std::to_string(exit_code) + "\n");
}

/// Why the tests that start a fake runtime are skipped on Windows.
inline constexpr char kShellJava[] = "the fake Java runtimes are shell scripts, which Windows does not start";

class JavaFixture : public ::testing::Test {
 protected:
  std::filesystem::path data() const { return local_ / "VelkorAI"; }
  std::filesystem::path runtime() const { return data() / "runtime"; }

  TempFolder temp_;
  std::filesystem::path local_ = temp_ / "local";
  ScopedEnv local_app_data_{"LOCALAPPDATA", local_.string()};
};

}  // namespace velkor::testing
