// The local build's own work outside the Gradle process, for a 500-file mod: pre-validation, the workspace,
// the mod's files, the wrapper, choosing, reading and encoding the .jar, saving it, removing the workspace
// and writing the answer. Prints the best of several runs, and the whole pipeline with a wrapper that only
// copies a prepared .jar into build/libs. scripts/bench-build compares the numbers with `cp -r` of the same
// tree plus `base64` of the jar.
//
// Usage: build_bench WORK_DIR   (WORK_DIR is emptied first)

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "base/base64.h"
#include "base/failure.h"
#include "base/path_text.h"
#include "build/local_build.h"
#include "build/prevalidation.h"
#include "build/workspace.h"
#include "core/paths.h"
#include "platform/discard.h"
#include "platform/files.h"
#include "platform/random.h"
#include "records/build_records.h"
#include "records/codec.h"
#include "records/java_records.h"

namespace fs = std::filesystem;
using velkor::records::BuildJarPayload;

namespace {

class NullApp : public velkor::core::AppHandle {
 public:
  void emit(std::string_view, std::string) noexcept override {}
  velkor::core::Dialogs& dialogs() override { throw velkor::base::Failure("no dialogs"); }
  std::string package_version() const override { return "bench"; }
  void show_main_window() noexcept override {}
};

struct Tree {
  BuildJarPayload payload;
  std::vector<std::pair<std::string, std::string>> raw;  // path, bytes on disk
};

Tree make_tree(const fs::path& jar) {
  std::mt19937_64 rng(20261216);
  Tree tree;
  tree.payload.mod = {"Bench Mod", "benchmod", "A mod of 500 files", {}};
  tree.payload.version = "1.21.1";
  tree.payload.loader = "Fabric";
  auto add = [&](std::string path, std::string bytes, std::string content) {
    tree.raw.emplace_back(path, std::move(bytes));
    tree.payload.mod.files.push_back({std::move(path), std::move(content)});
  };
  add("build.gradle", "plugins { id 'fabric-loom' version '1.9-SNAPSHOT' }\n",
      "plugins { id 'fabric-loom' version '1.9-SNAPSHOT' }\n");
  add("gradle.properties", "minecraft_version=1.21.1\n", "minecraft_version=1.21.1\n");
  add("src/main/resources/fabric.mod.json", "{\"id\":\"benchmod\"}", "{\"id\":\"benchmod\"}");
  const std::string wrapper = "mkdir -p build/libs && cp \"" + jar.string() + "\" build/libs/benchmod-1.0.0.jar\n";
  add("gradlew", wrapper, wrapper);
  for (int i = 0; tree.payload.mod.files.size() < 500; ++i) {
    if (i % 5 != 4) {
      std::string text =
          "package bench;\n\nimport net.minecraft.resources.ResourceLocation;\n// " + std::to_string(i) + "\n";
      while (text.size() < 3000) text += "public class C" + std::to_string(rng() % 100000) + " { int x = 1; }\n";
      add("src/main/java/bench/g" + std::to_string(i % 20) + "/C" + std::to_string(i) + ".java", text, text);
    } else {
      std::string bytes(20000, '\0');
      for (auto& b : bytes) b = static_cast<char>(rng());
      const std::string path = "src/main/resources/assets/benchmod/textures/t" + std::to_string(i) + ".png";
      add(path, bytes, "data:image/png;base64," + velkor::base::base64::encode(bytes));
    }
  }
  return tree;
}

template <class Fn>
double best_ms(int runs, Fn&& fn) {
  double best = 1e30;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    fn(r);
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s WORK_DIR\n", argv[0]);
    return 2;
  }
  const fs::path work = fs::absolute(argv[1]);
  fs::remove_all(work);
  fs::create_directories(work);
  ::setenv("LOCALAPPDATA", (work / "data").c_str(), 1);

  // A 4 MB jar of random bytes, as Gradle would leave it in build/libs.
  const fs::path jar = work / "benchmod-1.0.0.jar";
  {
    std::mt19937_64 rng(7);
    std::string bytes(4 << 20, '\0');
    for (auto& b : bytes) b = static_cast<char>(rng());
    std::ofstream(jar, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const Tree tree = make_tree(jar);
  std::size_t total = 0;
  for (const auto& [path, bytes] : tree.raw) {
    fs::create_directories((work / "tree" / path).parent_path());
    std::ofstream(work / "tree" / path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    total += bytes.size();
  }

  velkor::build::BuildEnvironment environment;
  environment.java_status = [] {
    velkor::records::DesktopJavaStatus status{};
    status.inUse = velkor::records::DesktopJavaInstallation{};
    status.inUse->javaHome = "/nonexistent-jdk";
    return status;
  };
  const fs::path downloads = work / "downloads";
  environment.downloads_folder = [downloads] { return std::optional<fs::path>(downloads); };

  try {
    const int runs = 5;
    // The steps of run_local_build outside the Gradle process, in its order, with its functions; each step's
    // best time over the runs, and their sum.
    struct Step {
      const char* name;
      double best = 1e30;
    };
    Step steps[] = {{"prevalidate"},     {"folders"}, {"files"},  {"wrapper"},
                    {"jar_read_encode"}, {"save"},    {"remove"}, {"answer"}};
    for (int r = 0; r < runs; ++r) {
      auto clock = std::chrono::steady_clock::now();
      int index = 0;
      auto lap = [&] {
        const auto now = std::chrono::steady_clock::now();
        steps[index].best = std::min(steps[index].best, std::chrono::duration<double, std::milli>(now - clock).count());
        ++index;
        clock = now;
      };
      if (velkor::build::prepare_build_files(tree.payload)) throw velkor::base::Failure("pre-validation refused");
      lap();
      const fs::path cache = velkor::core::build_cache_dir();
      velkor::platform::create_folders(cache / "build-work");
      velkor::platform::create_folders(cache / "gradle-home");
      velkor::platform::create_folders(downloads);
      const fs::path workspace =
          cache / "build-work" /
          velkor::build::workspace_folder_name("local-build", tree.payload.mod.modid, velkor::platform::random_uuid());
      velkor::platform::create_folders(workspace);
      lap();
      velkor::build::write_workspace_files(workspace, tree.payload.mod.files);
      lap();
      velkor::build::write_gradle_wrapper_files(workspace);
      lap();
      fs::create_directories(workspace / "build" / "libs");  // Gradle's part, not counted
      fs::copy_file(jar, workspace / "build" / "libs" / "benchmod-1.0.0.jar");
      clock = std::chrono::steady_clock::now();
      const auto chosen = velkor::build::choose_jar(workspace / "build" / "libs");
      const std::string bytes = velkor::platform::read_file(chosen.path);
      std::string encoded = velkor::base::base64::encode(bytes);
      lap();
      const fs::path output = velkor::build::resolve_jar_output_path(
          (downloads / ("out-" + std::to_string(r))).string(), downloads, chosen.file_name);
      velkor::build::save_jar(output, bytes);
      lap();
      velkor::platform::discard(workspace);
      lap();
      velkor::records::DesktopBuildJarResult result{};
      result.success = true;
      result.fileName = chosen.file_name;
      result.jarBase64 = std::move(encoded);
      result.outputPath = velkor::base::path_text(output);
      if (velkor::records::to_compact_json(result).size() < bytes.size()) throw velkor::base::Failure("short answer");
      lap();
    }
    double overhead_ms = 0;
    for (const Step& step : steps) {
      std::printf("step_%s_ms %.1f\n", step.name, step.best);
      overhead_ms += step.best;
    }
    NullApp app;
    const double pipeline_ms = best_ms(runs, [&](int) {
      const auto result =
          velkor::build::run_local_build(tree.payload, app, velkor::platform::random_uuid(), environment);
      if (!result.success) throw velkor::base::Failure("build failed");
    });
    std::printf("files %zu\nbytes %zu\njar_bytes %ju\noverhead_ms %.1f\npipeline_ms %.1f\n", tree.raw.size(), total,
                static_cast<std::uintmax_t>(fs::file_size(jar)), overhead_ms, pipeline_ms);
  } catch (const velkor::base::Failure& failure) {
    std::fprintf(stderr, "failed: %s\n", failure.what());
    return 1;
  }
  return 0;
}
