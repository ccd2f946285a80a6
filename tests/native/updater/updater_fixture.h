#pragma once
// What the updater's tests share: a data folder of their own, the loopback feed and installer stand-in
// (tests/stand-ins/updates), and recording fakes of the Windows programs put first on PATH.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/download_stand_in.h"
#include "support/fake_program.h"
#include "support/skip.h"
#include "support/temp_folder.h"
#include "updater/updater_state.h"

namespace velkor::updater {

namespace fs = std::filesystem;

/// A fake of a Windows program (support/fake_program.h), first on PATH: it records each call's arguments (one
/// file each under <name>-calls/<call>/<index>) and then plays the answer the test gave it.
class FakeProgram {
 public:
  FakeProgram(fs::path bin, std::string name) : bin_(std::move(bin)), name_(std::move(name)) {
    testing::write_fake_program(program(), recipe(testing::Recipe().exit(0)));
  }
  void answer(const testing::Recipe& answer) { testing::set_recipe(program(), recipe(answer)); }
  fs::path program() const { return bin_ / testing::program_file(name_); }
  fs::path calls_dir() const { return bin_ / (name_ + "-calls"); }
  std::vector<std::vector<std::string>> calls() const {
    std::vector<std::vector<std::string>> out;
    for (int n = 0; fs::exists(calls_dir() / std::to_string(n)); ++n) {
      std::vector<std::string> args;
      for (int i = 0; fs::exists(calls_dir() / std::to_string(n) / std::to_string(i)); ++i) {
        args.push_back(testing::read_bytes(calls_dir() / std::to_string(n) / std::to_string(i)));
      }
      out.push_back(std::move(args));
    }
    return out;
  }

 private:
  testing::Recipe recipe(const testing::Recipe& answer) const {
    testing::Recipe r;
    r.record_calls(calls_dir());
    return r.then(answer);
  }
  fs::path bin_;
  std::string name_;
};

class UpdaterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_state_ = new testing::TempFolder();
    server_ = new testing::DownloadStandIn(server_state_->path() / "server", "tests/stand-ins/updates/server.mjs");
  }
  static void TearDownTestSuite() {
    delete server_;
    delete server_state_;
  }

  void SetUp() override {
    fs::create_directories(bin());
#ifdef _WIN32
    path_.set(bin().string() + ";" + old_path_.value_or(""));
#else
    path_.set(bin().string() + ":" + (old_path_ ? *old_path_ : std::string("/usr/bin:/bin")));
#endif
    server_->scenario(R"({"routes":{}})");
  }

  testing::DownloadStandIn& server() { return *server_; }
  fs::path bin() const { return temp_.path() / "bin"; }
  fs::path data_dir() const { return temp_.path() / "local" / "VelkorAI"; }
  fs::path updates() const { return data_dir() / "updates"; }

  /// The feed's answer at /feed and any other routes, as the members of the scenario's "routes".
  void routes(const std::string& members) { server_->scenario(R"({"routes":{)" + members + "}}"); }
  std::string feed_with(const std::string& payload_json) { return R"("/feed":{"json":)" + payload_json + "}"; }
  std::string local(const std::string& path) const { return "http://localhost:" + port() + path; }
  std::string port() const {
    const std::string url = server_->http();
    return url.substr(url.rfind(':') + 1);
  }
  std::size_t off_list_hits() const {
    std::size_t hits = 0;
    for (const auto& r : server_->requests()) hits += r.find("listener")->as_string() == "offList";
    return hits;
  }

  UpdaterState state_;
  testing::TempFolder temp_;

 private:
  static inline testing::TempFolder* server_state_ = nullptr;
  static inline testing::DownloadStandIn* server_ = nullptr;
  std::optional<std::string> old_path_ = [] {
    const char* p = ::getenv("PATH");
    return p ? std::optional<std::string>(p) : std::nullopt;
  }();

 protected:
  testing::ScopedEnv local_app_data_{"LOCALAPPDATA", (temp_.path() / "local").string()};
  testing::ScopedEnv feed_url_{"VELKOR_DESKTOP_UPDATE_FEED_URL", server_->http("/feed")};
  testing::ScopedEnv channel_{"VELKOR_DESKTOP_CHANNEL", std::nullopt};
  testing::ScopedEnv publisher_{"VELKOR_DESKTOP_UPDATER_PUBLISHER", std::nullopt};
  testing::ScopedEnv path_{"PATH", std::nullopt};
};

/// Waits up to five seconds for a file to appear.
inline bool wait_for_file(const fs::path& path) {
  for (int i = 0; i < 250 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return fs::exists(path);
}

}  // namespace velkor::updater
