#pragma once
// The build tests' world: a data folder, a Downloads folder and a fake Java home in a temporary folder, a
// fake Gradle wrapper that the test mod carries as its own `gradlew`, and helpers to read what a run sent.

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "build/local_build.h"
#include "records/build_records.h"
#include "records/java_records.h"
#include "records/json.h"
#include "support/discarded.h"
#include "support/fake_app.h"
#include "support/skip.h"
#include "support/temp_folder.h"

namespace velkor::build::test {

namespace fs = std::filesystem;

inline bool process_alive(pid_t pid) {
#ifdef _WIN32
  const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return false;
  const bool alive = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  ::CloseHandle(process);
  return alive;
#else
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
#endif
}

inline void kill_process(pid_t pid) {
#ifdef _WIN32
  if (const HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid))) {
    ::TerminateProcess(process, 1);
    ::CloseHandle(process);
  }
#else
  ::kill(pid, SIGKILL);
#endif
}

/// Waits up to two seconds for the process to be gone.
inline bool process_ends(pid_t pid) {
  for (int i = 0; i < 100 && process_alive(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return !process_alive(pid);
}

inline std::vector<pid_t> read_pids(const fs::path& file) {
  std::vector<pid_t> pids;
  std::ifstream in(file);
  for (pid_t pid; in >> pid;) pids.push_back(pid);
  return pids;
}

/// Why the tests that run the fake wrapper are skipped on Windows.
inline constexpr char kShellWrapper[] =
    "the fake Gradle wrapper is a shell script (gradlew); Windows runs gradlew.bat through cmd.exe";

class BuildFixture : public ::testing::Test {
 protected:
  BuildFixture() {
    fs::create_directories(downloads_);
    testing::write_script(java_home_ / "bin" / "java", "exit 0\n");
  }
  ~BuildFixture() override {
    // Nothing a run started may outlive the test.
    for (pid_t pid : read_pids(gradle_log_.string() + ".pids")) {
      if (process_alive(pid)) kill_process(pid);
    }
  }

  records::DesktopJavaInstallation java() const {
    records::DesktopJavaInstallation java{};
    java.source = "manual";
    java.path = (java_home_ / "bin" / "java").string();
    java.javaHome = java_home_.string();
    java.version = "21.0.5";
    java.major = 21;
    java.arch = "amd64";
    java.signature = "valid";
    java.valid = true;
    java.message = "Java validado.";
    return java;
  }

  BuildEnvironment environment() const {
    BuildEnvironment env;
    const records::DesktopJavaInstallation in_use = java();
    env.java_status = [in_use] {
      records::DesktopJavaStatus status{};
      status.status = "ready";
      status.inUse = in_use;
      status.detected = {in_use};
      return status;
    };
    const fs::path downloads = downloads_;
    env.downloads_folder = [downloads] { return std::optional<fs::path>(downloads); };
    env.build_deadline = std::chrono::seconds(60);
    env.test_client_deadline = std::chrono::seconds(60);
    return env;
  }

  /// A Fabric mod with the fake wrapper, which plays `mode`.
  static records::BuildJarPayload mod(const std::string& mode, const std::string& loader = "Fabric") {
    records::BuildJarPayload payload{};
    payload.mod.name = "Meu Mod";
    payload.mod.modid = "mymod";
    payload.version = "1.21.1";
    payload.loader = loader;
    payload.mod.files = {
        {"build.gradle", "plugins { id 'fabric-loom' version '1.9-SNAPSHOT' }\n"},
        {"gradle.properties", "minecraft_version=1.21.1\n"},
        {"src/main/resources/fabric.mod.json", "{\"id\":\"mymod\"}"},
        {"src/main/java/com/example/MyMod.java", "package com.example;\n\npublic class MyMod {}\n"},
        {"src/main/resources/assets/mymod/icon.png", "data:image/png;base64,iVBORw0KGgo="},
        {"fake-gradle.mode", mode},
        {"gradlew", testing::read_bytes(FAKE_GRADLEW)},
    };
    return payload;
  }

  fs::path cache() const { return root_ / "lad" / "VelkorAI" / "build-cache"; }

  /// The workspaces left in build-work, once the discarded ones are gone.
  std::vector<fs::path> workspaces() const { return testing::entries_after_discards(cache() / "build-work"); }

  std::string gradle_log() const { return testing::read_bytes(gradle_log_); }

  testing::TempFolder root_;
  testing::ScopedEnv data_folder_{"LOCALAPPDATA", (root_ / "lad").string()};
  fs::path gradle_log_ = root_ / "gradle.log";
  testing::ScopedEnv fake_log_{"VELKOR_FAKE_GRADLE_LOG", gradle_log_.string()};
  fs::path downloads_ = root_ / "Downloads";
  fs::path java_home_ = root_ / "jdk";
  testing::FakeApp app_;
};

/// The events sent so far, each as its name and parsed payload.
struct Event {
  std::string name;
  json::Value payload;
  std::string field(std::string_view key) const {
    const json::Value* value = payload.find(key);
    return value && value->is_string() ? value->as_string() : std::string("<none>");
  }
};
inline std::vector<Event> events_of(const testing::FakeApp& app) {
  std::vector<Event> out;
  for (const auto& event : app.events()) out.push_back({event.name, json::parse(event.payload)});
  return out;
}

}  // namespace velkor::build::test
