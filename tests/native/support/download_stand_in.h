#pragma once
// The loopback stand-in of the download service (tests/stand-ins/downloads/server.mjs) for native tests:
// started with Node on free ports of 127.0.0.1, fed a scenario file, read back through its request log.
// The server ends when this object closes its standard input, also if the test process dies.
//
// A Windows test program under Wine cannot start the Linux Node: scripts/windows-tests starts each stand-in on
// the Linux side before the suites run and names its state folder in VELKOR_STAND_IN_<FOLDER> (the script's
// folder in capitals: VELKOR_STAND_IN_DOWNLOADS, VELKOR_STAND_IN_UPDATES); this object then only attaches to it.

#ifndef _WIN32
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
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

#ifndef _WIN32
extern char** environ;
#endif

namespace velkor::testing {

/// A piece of the client's text when the stand-in's certificate is refused (the TLS layer's own words).
#ifdef _WIN32
inline constexpr char kUntrustedCertificateText[] = "CertGetCertificateChain trust error";
#else
inline constexpr char kUntrustedCertificateText[] = "certificate";
#endif

class DownloadStandIn {
 public:
  /// `script`: the stand-in's server, relative to the source tree (the update feed's speaks the same
  /// scenario and log forms, over plain HTTP only).
  explicit DownloadStandIn(std::filesystem::path state_dir,
                           const std::string& script = "tests/stand-ins/downloads/server.mjs")
      : state_(std::move(state_dir)) {
#ifdef _WIN32
    state_ = started_state_folder(script);
#else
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
#endif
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
#ifndef _WIN32
    ::close(stdin_);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
#endif
  }
  DownloadStandIn(const DownloadStandIn&) = delete;
  DownloadStandIn& operator=(const DownloadStandIn&) = delete;

  std::string http(const std::string& path = "") const {
    return "http://127.0.0.1:" + std::to_string(http_port_) + path;
  }
  std::string https(const std::string& path = "") const {
#ifdef _WIN32
    // The Schannel layer of the Windows libcurl matches a certificate's DNS names only, not its IP address
    // entries; the certificate names both.
    return "https://localhost:" + std::to_string(https_port_) + path;
#else
    return "https://127.0.0.1:" + std::to_string(https_port_) + path;
#endif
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
  /// The name by which a route's "file" reaches `file`: a copy in the stand-in's state folder, named
  /// relative to it (the stand-in runs on the Linux side, where a Windows program's paths name nothing).
  std::string served_file(const std::filesystem::path& file) {
    const std::string name = "files/" + file.filename().string();
    std::filesystem::create_directories(state_ / "files");
    std::filesystem::copy_file(file, state_ / name, std::filesystem::copy_options::overwrite_existing);
    return name;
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
#ifdef _WIN32
  /// The state folder of the stand-in that the harness started for `script` (".../<folder>/server.mjs").
  static std::filesystem::path started_state_folder(const std::string& script) {
    std::string name = std::filesystem::path(script).parent_path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::isalnum(c) ? std::toupper(c) : '_'); });
    const std::string variable = "VELKOR_STAND_IN_" + name;
    const char* folder = std::getenv(variable.c_str());
    if (folder == nullptr || *folder == '\0') {
      throw std::runtime_error(variable + " is not set: under Wine the stand-in " + script +
                               " is started by scripts/windows-tests");
    }
    return folder;
  }
#endif

  std::filesystem::path state_;
#ifndef _WIN32
  pid_t pid_ = -1;
  int stdin_ = -1;
#endif
  int http_port_ = 0;
  int https_port_ = 0;
  int off_list_port_ = 0;
  std::string ca_pem_;
};

}  // namespace velkor::testing
