// Downloads and installs a Java runtime archive from the loopback stand-in of the download service, the way
// `java_download` does (metadata, redirects, streamed archive with SHA-256, extraction, examination,
// installation), and prints the time taken. Driven by scripts/bench-java-download.
//
//   java_download_bench API_BASE_URL DATA_DIR

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "core/window_port.h"
#include "java_runtime/download.h"

namespace {

// Counts the events and notes when each stage began, for the breakdown printed at the end.
class CountingApp final : public velkor::core::AppHandle {
 public:
  void emit(std::string_view, std::string payload) noexcept override {
    ++events;
    const std::size_t start = payload.find("\"stage\":\"") + 9;
    const std::string stage = payload.substr(start, payload.find('"', start) - start);
    if (stages.empty() || stages.back().first != stage) stages.emplace_back(stage, std::chrono::steady_clock::now());
  }
  std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> stages;
  velkor::core::Dialogs& dialogs() override { std::abort(); }
  std::string package_version() const override { return "bench"; }
  void show_main_window() noexcept override {}
  std::size_t events = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: java_download_bench API_BASE_URL DATA_DIR\n");
    return 2;
  }
  ::setenv("LOCALAPPDATA", argv[2], 1);
  namespace jr = velkor::java_runtime;
  jr::DownloadSettings settings = jr::this_system_download_settings();
  settings.api_base_url = argv[1];
  settings.os = "linux";
  settings.archive_extension = ".tar.gz";
  CountingApp app;
  const auto host = jr::make_linux_host({});
  const auto started = std::chrono::steady_clock::now();
  try {
    const auto status = jr::java_download(app, *host, settings);
    if (status.status != "ready") {
      std::fprintf(stderr, "status after the download: %s\n", status.status.c_str());
      return 1;
    }
  } catch (const velkor::base::Failure& error) {
    std::fprintf(stderr, "download failed: %s\n", error.what());
    return 1;
  }
  const auto finished = std::chrono::steady_clock::now();
  // Download and installation end with the "completed" event; the status answered after it examines every
  // runtime the machine has, which is no part of getting the runtime onto the disk.
  const auto installed = app.stages.empty() ? finished : app.stages.back().second;
  auto ms = [](auto from, auto to) { return std::chrono::duration<double, std::milli>(to - from).count(); };
  std::printf("install_ms %.1f\nstatus_ms %.1f\nevents %zu\n", ms(started, installed), ms(installed, finished),
              app.events);
  for (std::size_t i = 0; i + 1 < app.stages.size(); ++i) {
    std::printf("stage_ms %s %.1f\n", app.stages[i].first.c_str(), ms(app.stages[i].second, app.stages[i + 1].second));
  }
  return 0;
}
