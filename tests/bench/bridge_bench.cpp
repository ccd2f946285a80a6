// The native side of a page's `workspace.save`, without the window: reads the call's argument text from a
// file and runs what the command does with it (read the arguments, save, write the answer), so that
// scripts/bench-bridge can compare the call made from the page with the native save alone.
//
// Usage: bridge_bench ARGS_FILE RUNS   (a project is created at the arguments' path when none is there)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/failure.h"
#include "projects/commands.h"
#include "records/codec.h"
#include "records/json.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ARGS_FILE RUNS\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  const std::string args = read.str();
  const int runs = std::max(1, std::atoi(argv[2]));
  try {
    const velkor::json::Value first = velkor::json::parse(args);
    const auto save =
        velkor::records::from_json_value<velkor::records::DesktopProjectSavePayload>(*first.find("payload"));
    if (!std::filesystem::exists(save.path)) {
      velkor::records::DesktopProjectCreatePayload create;
      create.mode = "exact";
      create.basePath = save.path;
      create.version = save.version;
      create.loader = save.loader;
      create.mod = {save.mod.name, save.mod.modid, save.mod.description, {}};
      velkor::projects::project_create(create);
    }
    double best = 1e30;
    std::size_t answer_bytes = 0;
    for (int r = 0; r < runs; ++r) {
      const auto start = std::chrono::steady_clock::now();
      // As the command does: the payload's texts are moved out of the parsed arguments, and into the save.
      velkor::json::Value value = velkor::json::parse(args);
      auto payload = velkor::records::from_json_value<velkor::records::DesktopProjectSavePayload>(
          std::move(*const_cast<velkor::json::Value*>(value.find("payload"))));
      const std::string answer =
          velkor::projects::saved_project_json(velkor::projects::save_project(std::move(payload)));
      const auto end = std::chrono::steady_clock::now();
      answer_bytes = answer.size();
      best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::printf("args_bytes %zu\nanswer_bytes %zu\nnative_save_ms %.1f\n", args.size(), answer_bytes, best);
  } catch (const velkor::base::Failure& failure) {
    std::fprintf(stderr, "failed: %s\n", failure.what());
    return 1;
  }
  return 0;
}
