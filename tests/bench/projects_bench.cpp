// Saving a large mod into a fresh project: writes a 2,000-file mod (text and Base64 images, about 50 MB)
// and prints how long the file writing and the whole save take. scripts/bench-projects compares the
// numbers with a plain recursive copy of the same tree.
//
// Usage: projects_bench WORK_DIR   (WORK_DIR is emptied first)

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
#include "projects/commands.h"
#include "projects/mod_files.h"

namespace fs = std::filesystem;
using velkor::records::GeneratedModPayload;

namespace {

struct Tree {
  GeneratedModPayload mod;
  std::vector<std::pair<std::string, std::string>> raw;  // path, bytes on disk
};

Tree make_tree() {
  std::mt19937_64 rng(20240601);
  Tree tree;
  tree.mod = {"Bench Mod", "benchmod", "A large mod", {}};
  for (int i = 0; i < 2000; ++i) {
    const std::string dir = "src/main/group" + std::to_string(i % 40);
    if (i % 10 < 7) {
      std::string text = "package bench;\n// file " + std::to_string(i) + "\n";
      while (text.size() < 4000) text += "public class C" + std::to_string(rng() % 100000) + " { int x = 1; }\r\n";
      const std::string path = dir + "/C" + std::to_string(i) + ".java";
      tree.raw.emplace_back(path, text);
      tree.mod.files.push_back({path, text});
    } else {
      std::string bytes(80000, '\0');
      for (auto& b : bytes) b = static_cast<char>(rng());
      const std::string path =
          "assets/benchmod/textures/group" + std::to_string(i % 40) + "/t" + std::to_string(i) + ".png";
      tree.raw.emplace_back(path, bytes);
      tree.mod.files.push_back({path, "data:image/png;base64," + velkor::base::base64::encode(bytes)});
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
    const auto end = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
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

  const Tree tree = make_tree();
  std::size_t total = 0;
  for (const auto& [path, bytes] : tree.raw) {
    fs::create_directories((work / "tree" / path).parent_path());
    std::ofstream(work / "tree" / path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    total += bytes.size();
  }

  try {
    const int runs = 3;
    const double files_ms = best_ms(runs, [&](int r) {
      const fs::path target = work / ("files-" + std::to_string(r));
      fs::create_directories(target);
      velkor::projects::write_project_files(target, {}, tree.mod.files);
    });
    // A fresh project (no files yet), then one save of the whole mod.
    // The payloads are made before the clock starts: a save takes its payload's mod, as the command does.
    // It is the page's save: every file is new to the folder, so none has a base yet.
    std::vector<velkor::records::DesktopProjectSavePayload> saves(runs);
    for (auto& save : saves) {
      save.mod = tree.mod;
      save.fileBases.emplace();
      save.removedFiles.emplace();
    }
    std::map<std::string, std::string> bases;
    const double save_ms = best_ms(runs, [&](int r) {
      const fs::path project = work / ("project-" + std::to_string(r));
      velkor::records::DesktopProjectCreatePayload create;
      create.basePath = project.string();
      create.version = "1.21.11";
      create.loader = "Fabric";
      create.mod = {tree.mod.name, tree.mod.modid, tree.mod.description, {}};
      velkor::projects::project_create(create);
      velkor::records::DesktopProjectSavePayload& save = saves[static_cast<std::size_t>(r)];
      save.path = project.string();
      save.version = "1.21.11";
      save.loader = "Fabric";
      bases = velkor::projects::save_project(std::move(save)).folder->bases;
    });
    // Then the autosave's case, right after: the whole mod sent again, every file with its base, one changed. The
    // files were just written, so their stamps are too new to trust and each is read back from the disk.
    std::vector<velkor::records::DesktopProjectSavePayload> resaves(runs);
    for (int r = 0; r < runs; ++r) {
      auto& resave = resaves[static_cast<std::size_t>(r)];
      resave.path = (work / ("project-" + std::to_string(r))).string();
      resave.version = "1.21.11";
      resave.loader = "Fabric";
      resave.mod = tree.mod;
      resave.mod.files.front().content += "// changed\n";
      resave.fileBases = bases;
      resave.removedFiles.emplace();
    }
    const double resave_ms =
        best_ms(runs, [&](int r) { velkor::projects::save_project(std::move(resaves[static_cast<std::size_t>(r)])); });
    std::printf("files %zu\nbytes %zu\nwrite_files_ms %.1f\nsave_ms %.1f\nresave_ms %.1f\n", tree.raw.size(), total,
                files_ms, save_ms, resave_ms);
  } catch (const velkor::base::Failure& failure) {
    std::fprintf(stderr, "failed: %s\n", failure.what());
    return 1;
  }
  return 0;
}
