// Listing the snapshots of a project that holds many: writes SNAPSHOTS snapshot files of a mod of about
// 150 kB, then lists them through the command layer and prints the time, the size of the answer, the peak
// resident memory above the idle process and what stays resident afterwards. scripts/bench-snapshots runs it.
//
// Usage: projects_listing_bench WORK_DIR [SNAPSHOTS]   (WORK_DIR is emptied first; 5000 by default)

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string>
#include <thread>

#include "base/base64.h"
#include "main/command_layer.h"
#include "platform/memory.h"
#include "records/codec.h"
#include "records/json.h"
#include "records/project_records.h"
#include "support/fake_app.h"

namespace fs = std::filesystem;
using namespace velkor;

namespace {

// Finds the line that starts with the key and a colon, so "VmRSS" can't match a longer name.
// std::stol skips the padding and stops at the unit: "VmRSS:    5120 kB" gives 5120. A key that
// isn't there gives -1.
long status_kb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  }
  return -1;
}

// The fixed seed gives the same mod on every run, so runs can be compared. The tabs and quotes in
// the sources need escaping in JSON, which makes the text on disk longer than the content counted
// in mod_bytes.
records::GeneratedModPayload mod_of_150_kb() {
  std::mt19937_64 rng(7);
  records::GeneratedModPayload mod{"Bench", "bench", "", {}};
  for (int i = 0; i < 48; ++i) {
    std::string bytes;
    // Random bytes aren't valid text, so every fourth file goes into the JSON as base64, a third
    // longer than its 2800 bytes.
    if (i % 4 == 3) {
      while (bytes.size() < 2800) bytes.push_back(static_cast<char>(rng()));
      mod.files.push_back({"assets/t" + std::to_string(i) + ".png", base::base64::encode(bytes)});
    } else {
      while (bytes.size() < 3300) bytes += "\tpublic int \"f" + std::to_string(rng() % 100000) + "\"() { return 1; }\n";
      mod.files.push_back({"src/C" + std::to_string(i) + ".java", bytes});
    }
  }
  return mod;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s WORK_DIR [SNAPSHOTS]\n", argv[0]);
    return 2;
  }
  const fs::path work = fs::absolute(argv[1]);
  const int count = argc > 2 ? std::atoi(argv[2]) : 5000;
  fs::remove_all(work);
  const fs::path snapshots = work / "project" / ".velkor" / "snapshots";
  fs::create_directories(snapshots);
  ::setenv("LOCALAPPDATA", (work / "data").c_str(), 1);

  records::DesktopLocalProjectSnapshot snapshot{"", 0, "1.21.11", "Fabric", "autosave", mod_of_150_kb()};
  std::size_t mod_bytes = 0;
  for (const auto& file : snapshot.mod.files) mod_bytes += file.content.size();
  std::uintmax_t on_disk = 0;
  for (int i = 0; i < count; ++i) {
    snapshot.id = "snapshot-" + std::to_string(i);
    snapshot.createdAt = 1700000000000 + i;
    const std::string text = records::to_pretty_json(snapshot);
    // The temporary stream closes at the end of this statement, so each file is flushed before the
    // listing reads it.
    std::ofstream(snapshots / (snapshot.id + ".json"), std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    on_disk += text.size();
  }
  // Dropped before the idle reading; a mod still held here would raise the baseline and make the
  // listing's peak look smaller.
  snapshot = {};
  platform::release_free_memory();

  testing::FakeApp app;
  const auto state = std::make_shared<AppState>();
  const long idle = status_kb("VmRSS");
  // Writing 5 resets VmHWM to the current resident size. Without it the peak could come from
  // writing the snapshots rather than from listing them.
  std::ofstream("/proc/self/clear_refs") << "5";
  const auto start = std::chrono::steady_clock::now();
  std::promise<std::pair<bool, std::string>> promise;
  shell::Invocation invocation;
  invocation.command = "project_list_snapshots";
  // The path goes through the JSON writer so that quotes or backslashes in it are escaped.
  invocation.args =
      json::parse("{\"payload\":{\"path\":" + json::to_compact(json::Value((work / "project").string())) + "}}");
  invocation.resolve = [&](std::string text) { promise.set_value({true, std::move(text)}); };
  invocation.reject = [&](std::string text) { promise.set_value({false, std::move(text)}); };
  auto reply = promise.get_future();
  app::command_invoke_handler(std::move(invocation), app, state);
  // Blocks until resolve or reject has run; both capture the local promise by reference, so it has
  // to outlive the call.
  auto [ok, answer] = reply.get();
  const double took_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const long peak = status_kb("VmHWM");
  if (!ok) {
    std::fprintf(stderr, "listing failed: %s\n", answer.c_str());
    return 1;
  }
  const std::size_t answer_bytes = answer.size();
  // Swapping with an empty string gives up the answer's buffer, which clear() could keep, so the
  // later reading doesn't count it.
  std::string().swap(answer);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long after = status_kb("VmRSS");
  std::printf("snapshots %d\nmod_bytes %zu\nfiles_mb %.1f\nanswer_mb %.1f\nlist_ms %.0f\n", count, mod_bytes,
              static_cast<double>(on_disk) / 1048576.0, static_cast<double>(answer_bytes) / 1048576.0, took_ms);
  std::printf("peak_above_idle_mb %.1f (target < 100)\nresident_after_mb %.1f\n", (peak - idle) / 1024.0,
              (after - idle) / 1024.0);
  fs::remove_all(work);
  // Only the peak decides the exit code. Both readings are in kB, so the limit is 102400: a rise
  // of 100000 prints as 97.7 MB and passes.
  return peak - idle < 100 * 1024 ? 0 : 1;
}
