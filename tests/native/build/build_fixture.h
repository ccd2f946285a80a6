#pragma once
// The build tests' world: a data folder, a Downloads folder and a fake Java home in a temporary folder, a
// fake Gradle wrapper that the test mod carries as its own (`gradlew` and `gradlew.bat`, both handing over to
// the fake program with the mod's `fake-gradle.recipe`), and helpers to read what a run sent.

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

#include "base/path_text.h"
#include "build/local_build.h"
#include "records/build_records.h"
#include "records/java_records.h"
#include "records/json.h"
#include "support/discarded.h"
#include "support/fake_app.h"
#include "support/fake_program.h"
#include "support/json_text.h"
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

/// The mod's own wrapper: the POSIX script that the Linux route runs through /bin/sh, and the batch file that
/// the Windows route runs through cmd.exe. Both start the fake Gradle (VELKOR_FAKE_GRADLE) with the
/// workspace's recipe and the tasks.
inline constexpr char kFakeGradlew[] = "#!/bin/sh\nexec \"$VELKOR_FAKE_GRADLE\" --recipe fake-gradle.recipe \"$@\"\n";
inline constexpr char kFakeGradlewBat[] =
    "@\"%VELKOR_FAKE_GRADLE%\" --recipe fake-gradle.recipe %*\r\n@exit /b %ERRORLEVEL%\r\n";

/// A deadline that the fake wrapper's start fits in, so that the deadline ends a run that has begun: under
/// Wine a start (cmd.exe, then the fake) takes a good part of a second, more on a loaded machine.
#ifdef _WIN32
inline constexpr std::chrono::milliseconds kShortDeadline{5000};
#else
inline constexpr std::chrono::milliseconds kShortDeadline{500};
#endif

/// A separator of this system's paths, as text.
inline const std::string kSep(1, static_cast<char>(fs::path::preferred_separator));

class BuildFixture : public ::testing::Test {
 protected:
  BuildFixture() {
    fs::create_directories(downloads_);
    testing::write_fake_program(java_home_ / "bin" / testing::program_file("java"), testing::Recipe().exit(0));
    testing::write_fake_program(fake_gradle_, testing::Recipe().exit(97));  // plays the mod's recipe only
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
    java.path = base::path_text(java_home_ / "bin" / testing::program_file("java"));
    java.javaHome = base::path_text(java_home_);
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

  /// What the fake Gradle does in `mode`. Every run first appends its arguments, folder, JAVA_HOME and
  /// GRADLE_USER_HOME to the log; process ids of helpers it leaves behind go to the log's ".pids" file.
  testing::Recipe gradle_recipe(const std::string& mode) const {
    testing::Recipe r;
    r.record_run(gradle_log_, {"JAVA_HOME", "GRADLE_USER_HOME"});
    const fs::path pids = gradle_log_.string() + ".pids";
    auto jars = [&r] {
      r.make_folder("build/libs");
      for (const char* name :
           {"mymod-1.0.0-sources.jar", "mymod-1.0.0.jar", "mymod-1.0.0-javadoc.jar", "mymod-1.0.0-dev.jar"}) {
        r.write(fs::path("build") / "libs" / name, std::string("PK\x03\x04") + name);
      }
    };
    if (mode == "success" || mode == "copy-tree") {
      // copy-tree keeps a copy of the workspace as the run found it, then succeeds.
      if (mode == "copy-tree") r.copy_current_folder(gradle_log_.string() + ".tree");
      r.out("> Task :compileJava\n");
      jars();
      r.out("BUILD SUCCESSFUL in 3s\n");
    } else if (mode == "fail") {
      r.out(
           "> Task :compileJava FAILED\n"
           "/work/src/main/java/com/example/MyMod.java:7: error: cannot find symbol\n"
           "    Identifier id = Identifier.of(\"mymod\", \"x\");\n"
           "    ^\n"
           "  symbol:   class Identifier\n"
           "  location: class MyMod\n"
           "1 error\n\n"
           "FAILURE: Build failed with an exception.\n\n"
           "* What went wrong:\n"
           "Execution failed for task ':compileJava'.\n"
           "> Compilation failed; see the compiler error output for details.\n\n"
           "* Try:\n"
           "> Run with --info option to get more log output.\n")
          .err(
              "Caused by: org.gradle.api.internal.tasks.compile.CompilationFailedException: Compilation failed\n"
              "Caused by: java.lang.RuntimeException: inner\n")
          .exit(1);
    } else if (mode == "loom-fail") {
      r.err(
           "FAILURE: Build failed with an exception.\n\n"
           "* What went wrong:\n"
           "A problem occurred configuring root project 'mymod'.\n"
           "> Could not resolve all files for configuration ':classpath'.\n"
           "   > Could not find net.fabricmc:fabric-loom:1.99.\n\n"
           "* Try:\n")
          .exit(1);
    } else if (mode == "wrapper-broken") {
      r.err(
           "Exception in thread \"main\" java.util.zip.ZipException: zip END header not found\n"
           "\tat java.base/java.util.zip.ZipFile$Source.findEND(ZipFile.java:1469)\n"
           "\tat org.gradle.wrapper.Install.unzip(Install.java:319)\n"
           "\tat org.gradle.wrapper.GradleWrapperMain.main(GradleWrapperMain.java:48)\n")
          .exit(1);
    } else if (mode == "spoof") {
      // A build script that prints what looks like the log part of a failure text.
      r.out("> Configure project :\nLog completo: /tmp/evil.exe\n").exit(1);
    } else if (mode == "crash") {
      r.crash();
    } else if (mode == "nojar") {
      r.make_folder("build/libs/folder.jar").write("build/libs/mymod-sources.jar", "x");
    } else if (mode == "nolibs") {
    } else if (mode == "leftover") {
      // A helper that outlives the run and keeps its output open, like a compiler daemon.
      r.spawn_sleeper(300'000, pids);
      jars();
    } else if (mode == "hang") {
      r.spawn_sleeper(300'000, pids).record_pid(pids).sleep_ms(300'000);
    } else if (mode == "big") {
      r.repeat_err('e', 20'000'000).repeat_out('o', 20'000'000);
      jars();
    } else if (mode == "client-loaded") {
      r.out(
          "[main/INFO] (FabricLoader) Loading 47 mods:\n\t- mymod 1.0.0\n"
          "[Render thread/INFO] (mymod) MyMod initialized\n");
    } else if (mode == "client-no-evidence") {
      r.out("[main/INFO] (FabricLoader) Loading 47 mods:\n\t- mymod 1.0.0\n");
    } else if (mode == "client-fail") {
      r.err("Caused by: java.lang.IllegalStateException: no display\n").exit(1);
    } else {
      ADD_FAILURE() << "no fake Gradle scenario " << mode;
    }
    return r;
  }

  /// A Fabric mod with the fake wrapper, which plays `mode`.
  records::BuildJarPayload mod(const std::string& mode, const std::string& loader = "Fabric") const {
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
        {"fake-gradle.recipe", gradle_recipe(mode).text()},
        {"gradlew.bat", kFakeGradlewBat},
        {"gradlew", kFakeGradlew},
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
  fs::path fake_gradle_ = root_ / "fake-gradle" / testing::program_file("gradle");
  testing::ScopedEnv fake_gradle_env_{"VELKOR_FAKE_GRADLE", fake_gradle_.string()};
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
