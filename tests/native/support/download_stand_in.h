#pragma once
// The loopback stand-in of the download service (tests/stand-ins/downloads/server.mjs) for native tests:
// started with Node on free ports of 127.0.0.1, fed a scenario file, read back through its request log.
// The server ends when this object closes its standard input, also if the test process dies.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "records/json.h"
#include "support/temp_folder.h"

#ifndef VELKOR_SOURCE_DIR
#error "VELKOR_SOURCE_DIR names the source tree (the stand-in's script lives there)"
#endif

extern char** environ;

namespace velkor::testing {

class DownloadStandIn {
 public:
  /// `script`: the stand-in's server, relative to the source tree (the update feed's speaks the same
  /// scenario and log forms, over plain HTTP only).
  explicit DownloadStandIn(std::filesystem::path state_dir,
                           const std::string& script = "tests/stand-ins/downloads/server.mjs")
      : state_(std::move(state_dir)) {
    std::filesystem::create_directories(state_);
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const std::string script_path = std::string(VELKOR_SOURCE_DIR) + "/" + script;
    const std::string state = state_.string();
    std::vector<char*> argv = {const_cast<char*>("node"), const_cast<char*>(script_path.c_str()),
                               const_cast<char*>(state.c_str()), nullptr};
    const int rc = ::posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    stdin_ = fds[1];
    if (rc != 0) throw std::runtime_error("node could not be started");
    const auto ports_file = state_ / "ports.json";
    for (int i = 0; i < 300 && !std::filesystem::exists(ports_file); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!std::filesystem::exists(ports_file)) throw std::runtime_error("the download stand-in did not start");
    const json::Value ports = json::parse(read_bytes(ports_file));
    http_port_ = static_cast<int>(ports.find("http")->as_int());
    if (const json::Value* https = ports.find("https")) https_port_ = static_cast<int>(https->as_int());
    if (const json::Value* ca = ports.find("ca")) ca_pem_ = read_bytes(ca->as_string());
    if (const json::Value* off_list = ports.find("offList")) off_list_port_ = static_cast<int>(off_list->as_int());
  }
  ~DownloadStandIn() {
    ::close(stdin_);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
  DownloadStandIn(const DownloadStandIn&) = delete;
  DownloadStandIn& operator=(const DownloadStandIn&) = delete;

  std::string http(const std::string& path = "") const {
    return "http://127.0.0.1:" + std::to_string(http_port_) + path;
  }
  std::string https(const std::string& path = "") const {
    return "https://127.0.0.1:" + std::to_string(https_port_) + path;
  }
  /// The listener on 127.0.0.2, off the download host allow-list (the update stand-in only).
  std::string off_list(const std::string& path = "") const {
    return "http://127.0.0.2:" + std::to_string(off_list_port_) + path;
  }
  /// The PEM of the test CA that signed the HTTPS certificate.
  const std::string& ca_pem() const { return ca_pem_; }

  /// Replaces the routes ({"routes": {...}}, see server.mjs) and clears the request log.
  void scenario(const std::string& json_text) {
    write_bytes(state_ / "scenario.json.tmp", json_text);
    std::filesystem::rename(state_ / "scenario.json.tmp", state_ / "scenario.json");
    write_bytes(state_ / "requests.jsonl", "");
  }
  /// The logged requests since the last scenario.
  std::vector<json::Value> requests() const {
    std::vector<json::Value> out;
    const std::string log = read_bytes(state_ / "requests.jsonl");
    std::size_t start = 0;
    while (start < log.size()) {
      std::size_t end = log.find('\n', start);
      if (end == std::string::npos) end = log.size();
      if (end > start) out.push_back(json::parse(log.substr(start, end - start)));
      start = end + 1;
    }
    return out;
  }
  /// The request paths of the log, joined with blanks.
  std::string request_urls() const {
    std::string out;
    for (const auto& r : requests()) out += (out.empty() ? "" : " ") + r.find("url")->as_string();
    return out;
  }

 private:
  std::filesystem::path state_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int http_port_ = 0;
  int https_port_ = 0;
  int off_list_port_ = 0;
  std::string ca_pem_;
};

}  // namespace velkor::testing
