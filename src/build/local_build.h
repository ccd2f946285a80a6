#pragma once
// The two pipelines that run while the build slot is held: the local build of a mod's .jar and the test
// client. What they take from the machine (the Java runtime in use, the Downloads folder, the deadlines)
// comes in through BuildEnvironment, so that tests can run them against fake runtimes and short deadlines.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/window_port.h"
#include "records/build_records.h"
#include "records/java_records.h"

namespace velkor::build {

struct BuildEnvironment {
  /// The Java runtime status; only its `inUse` is used.
  std::function<records::DesktopJavaStatus()> java_status;
  /// The user's Downloads folder, nothing when it cannot be found.
  std::function<std::optional<std::filesystem::path>()> downloads_folder;
  std::chrono::milliseconds build_deadline = std::chrono::seconds(1200);
  std::chrono::milliseconds test_client_deadline = std::chrono::seconds(2400);
};

/// The environment of the running program.
BuildEnvironment program_build_environment();

/// The folder a .jar goes to when no output path is given: Downloads, else `downloads` in the data folder.
std::filesystem::path default_output_folder(const BuildEnvironment& environment);

/// Builds the mod's .jar. Answers the success record or throws velkor::base::Failure (RunFailure when Gradle
/// failed, with the log path and main cause it knows).
records::DesktopBuildJarResult run_local_build(const records::BuildJarPayload& payload, core::AppHandle& app,
                                               const std::string& job_id, const BuildEnvironment& environment);

/// Runs the Fabric test client and looks for signs that the mod loaded. Answers the success record or throws
/// velkor::base::Failure (RunFailure with the log path when the run got that far).
records::DesktopTestClientResult run_test_client_pipeline(const records::BuildJarPayload& payload, core::AppHandle& app,
                                                          const std::string& job_id,
                                                          const BuildEnvironment& environment);

/// True when the client's output shows the mod `modid` loading: a loading word up to 140 characters before
/// the id, or the id up to 80 characters before "loaded", "initialized" or "entrypoint", on one line.
bool find_mod_load_evidence(std::string_view stdout_text, std::string_view stderr_text, std::string_view modid);

}  // namespace velkor::build
