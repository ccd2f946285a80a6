#include "java_runtime/host.h"

#include <algorithm>
#include <system_error>

#include "base/ascii.h"
#include "base/build_info.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "java_runtime/windows_commands.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/signature_commands.h"
#include "platform/system_folder.h"

namespace velkor::java_runtime {

namespace fs = std::filesystem;

namespace {

/// Runs a program of the examination within its limit. A start failure and the limit passing both throw
/// StartFailure.
platform::ProcessResult run_limited(const fs::path& program, std::vector<std::string> args, platform::Streams streams,
                                    std::chrono::milliseconds limit) {
  platform::ProcessRequest request;
  request.program = program;
  request.args = std::move(args);
  request.streams = streams;
  request.deadline = limit;
  platform::ProcessResult result;
  try {
    result = platform::run_process(request);
  } catch (const platform::SpawnError& error) {
    throw StartFailure(error.what());
  }
  if (result.timed_out) {
    throw StartFailure(time_limit_text(limit));
  }
  return result;
}

class WindowsHost final : public JavaHost {
 public:
  WindowsHost(WindowsTools tools, ExamLimits limits) : JavaHost(limits), tools_(std::move(tools)) {}

  std::string_view program_name() const override { return "java.exe"; }

  std::vector<fs::path> system_candidates() const override {
    platform::ProcessResult result;
    try {
      result = run_limited(tools_.where, windows::where_arguments("java"), platform::Streams::Capture, limits().tool);
    } catch (const StartFailure&) {
      return {};
    }
    if (result.exit_code != 0) return {};
    return parse_where_output(base::utf8_lossy(result.stdout_text));
  }

  std::string signature_status(const fs::path& exe) const override {
    const std::string exe_text = base::path_text(exe);
    bool have_signtool = false;
    try {
      const auto where =
          run_limited(tools_.where, windows::where_arguments("signtool"), platform::Streams::Discard, limits().tool);
      have_signtool = where.exit_code == 0;
    } catch (const StartFailure&) {
      have_signtool = false;
    }
    if (have_signtool) {
      const auto verify = run_limited(tools_.signtool, platform::signtool_verify_arguments(exe_text),
                                      platform::Streams::Discard, limits().tool);
      return std::string(verify.exit_code == 0 ? kSignatureValid : kSignatureInvalid);
    }
    const auto shell = run_limited(tools_.powershell, platform::authenticode_powershell_arguments(exe_text),
                                   platform::Streams::Capture, limits().powershell);
    const std::string status(base::trim_white_space(base::utf8_lossy(shell.stdout_text)));
    return std::string(base::ascii_iequals(status, "Valid") ? kSignatureValid : kSignatureInvalid);
  }

 private:
  WindowsTools tools_;
};

bool is_executable_file(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::is_regular_file(status)) return false;
  return (status.permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
         fs::perms::none;
}

class LinuxHost final : public JavaHost {
 public:
  LinuxHost(std::vector<fs::path> jvm_dirs, ExamLimits limits) : JavaHost(limits), jvm_dirs_(std::move(jvm_dirs)) {}

  std::string_view program_name() const override { return "java"; }

  // PATH first, as a shell would find `java`, then every Java home in the JVM folders by name. A `java` on
  // PATH is almost always a link (/usr/bin/java through the alternatives system), so each candidate is
  // taken with its links resolved: its Java home is then the real one, and one runtime reached twice is
  // listed once.
  std::vector<fs::path> system_candidates() const override {
    std::vector<fs::path> found;
    auto add = [&](const fs::path& candidate) {
      if (!is_executable_file(candidate)) return;
      std::error_code ec;
      fs::path real = fs::canonical(candidate, ec);
      if (ec) return;
      if (std::find(found.begin(), found.end(), real) == found.end()) found.push_back(std::move(real));
    };
    if (auto path = platform::env_text("PATH")) {
      std::string_view rest = *path;
      while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        if (!dir.empty()) add(base::text_path(dir) / "java");
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
      }
    }
    for (const fs::path& root : jvm_dirs_) {
      std::vector<fs::path> homes;
      std::error_code ec;
      for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) homes.push_back(it->path());
      std::sort(homes.begin(), homes.end());
      for (const fs::path& home : homes) add(home / "bin" / "java");
    }
    return found;
  }

  std::string signature_status(const fs::path&) const override { return std::string(kSignatureNotApplicable); }

 private:
  std::vector<fs::path> jvm_dirs_;
};

}  // namespace

std::string time_limit_text(std::chrono::milliseconds limit) {
  const auto ms = limit.count();
  const std::string amount = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
  return "o processo não terminou em " + amount + " e foi encerrado";
}

WindowsTools WindowsTools::from_system() {
  WindowsTools tools{"where", "signtool", "powershell"};
  if (auto system = platform::windows_system_folder()) {
    tools.where = *system / "where.exe";
    tools.powershell = *system / "WindowsPowerShell" / "v1.0" / "powershell.exe";
  }
  return tools;
}

std::unique_ptr<JavaHost> make_windows_host(WindowsTools tools, ExamLimits limits) {
  return std::make_unique<WindowsHost>(std::move(tools), limits);
}

std::unique_ptr<JavaHost> make_linux_host(std::vector<fs::path> jvm_dirs, ExamLimits limits) {
  return std::make_unique<LinuxHost>(std::move(jvm_dirs), limits);
}

std::unique_ptr<JavaHost> make_this_host() {
  if constexpr (base::kPlatformName == "windows") {
    return make_windows_host(WindowsTools::from_system());
  } else {
    std::vector<fs::path> dirs;
    if (auto listed = platform::env_text("VELKOR_JVM_DIRS")) {
      std::string_view rest = *listed;
      while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        if (colon != 0) dirs.push_back(base::text_path(rest.substr(0, colon)));
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
      }
    } else {
      dirs.push_back("/usr/lib/jvm");
    }
    return make_linux_host(std::move(dirs));
  }
}

std::vector<fs::path> parse_where_output(std::string_view output) {
  std::vector<fs::path> kept;
  while (!output.empty()) {
    const std::size_t newline = output.find('\n');
    std::string_view line = output.substr(0, newline);
    output.remove_prefix(newline == std::string_view::npos ? output.size() : newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = base::trim_white_space(line);
    if (line.empty()) continue;
    fs::path path = base::text_path(line);
    if (platform::metadata_readable(path)) kept.push_back(std::move(path));
  }
  return kept;
}

}  // namespace velkor::java_runtime
