// Opening a project of many files: for each count, a project whose manifest lists that many small files is
// opened through the command layer, and the same tree is walked and read plainly; prints both times (the
// best of three each) and their ratio. scripts/bench-open runs it.
//
// Usage: projects_open_bench WORK_DIR [COUNT...]   (WORK_DIR is emptied first; 25000 50000 100000 by default)

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "main/command_layer.h"
#include "platform/files.h"
#include "projects/manifest.h"
#include "records/json.h"
#include "support/fake_app.h"

namespace fs = std::filesystem;
using namespace velkor;

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A project of `count` files of about 200 bytes, 100 to a folder, its manifest listing every one.
void make_project(const fs::path& project, int count) {
  records::DesktopLocalProjectManifest m;
  m.id = "project-bench";
  m.name = m.modid = "bench";
  m.version = "1.21.11";
  m.loader = "Fabric";
  m.projectNameMode = "linked";
  m.mod = {"bench", "bench", "", {}};
  for (int i = 0; i < count; ++i) {
    const std::string path =
        "src/main/java/com/example/bench/p" + std::to_string(i / 100) + "/C" + std::to_string(i) + ".java";
    const std::string content = "package p;\nclass C" + std::to_string(i) + " { int v = " + std::to_string(i * 7) +
                                "; /* a file of the benchmark, long enough to be read like a source */ }\n";
    fs::create_directories((project / path).parent_path());
    std::ofstream(project / path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    m.managedFiles.push_back(path);
    m.mod.files.push_back({path, content});
  }
  std::sort(m.managedFiles.begin(), m.managedFiles.end());
  projects::write_project_manifest(project, m);
}

// Every regular file below `root`, outside the metadata folder, read whole.
std::size_t plain_walk(const fs::path& root) {
  std::size_t bytes = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it.depth() == 0 && it->path().filename() == ".velkor") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) bytes += platform::read_file(it->path()).size();
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s WORK_DIR [COUNT...]\n", argv[0]);
    return 2;
  }
  const fs::path work = fs::absolute(argv[1]);
  std::vector<int> counts;
  for (int i = 2; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {25000, 50000, 100000};
  fs::remove_all(work);
  ::setenv("LOCALAPPDATA", (work / "data").c_str(), 1);
  testing::FakeApp app;
  const auto state = std::make_shared<AppState>();
  double worst = 0;
  std::printf("%8s %10s %10s %7s\n", "files", "open_s", "walk_s", "ratio");
  for (const int count : counts) {
    const fs::path project = work / ("p" + std::to_string(count));
    make_project(project, count);
    // The best of three of each, taken in turns, so that a busy machine's pauses weigh on neither alone.
    double walk = 1e9, open = 1e9;
    for (int round = 0; round < 3; ++round) {
      auto start = std::chrono::steady_clock::now();
      plain_walk(project);
      walk = std::min(walk, seconds_since(start));

      start = std::chrono::steady_clock::now();
      std::promise<std::pair<bool, std::string>> promise;
      shell::Invocation invocation;
      invocation.command = "project_open";
      invocation.args = json::parse("{\"payload\":{\"path\":" + json::to_compact(json::Value(project.string())) + "}}");
      invocation.resolve = [&](std::string text) { promise.set_value({true, std::move(text)}); };
      invocation.reject = [&](std::string text) { promise.set_value({false, std::move(text)}); };
      auto reply = promise.get_future();
      app::command_invoke_handler(std::move(invocation), app, state);
      const auto [ok, answer] = reply.get();
      open = std::min(open, seconds_since(start));
      if (!ok) {
        std::fprintf(stderr, "open failed: %s\n", answer.c_str());
        return 1;
      }
    }
    const double ratio = open / walk;
    worst = std::max(worst, ratio);
    std::printf("%8d %10.3f %10.3f %7.2f\n", count, open, walk, ratio);
    fs::remove_all(project);
  }
  fs::remove_all(work);
  std::printf("worst ratio %.2f (target <= 2)\n", worst);
  return worst <= 2 ? 0 : 1;
}
