#include "updater/install_at_exit.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "base/ascii.h"
#include "base/build_info.h"
#include "base/clock.h"
#include "base/failure.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "core/paths.h"
#include "platform/current_process.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/random.h"
#include "platform/system_folder.h"
#include "updater/update_check.h"
#include "updater/windows_commands.h"

namespace velkor::updater {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNothingDownloaded = "Nenhum update baixado para instalar.";

std::string mode_text(bool reinstall) { return reinstall ? "reinstall" : "update"; }

void report(const std::string& text) noexcept {
  const std::string line = "Falha ao agendar instalador desktop: " + text + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void record_launch(const PendingUpdate& pending, bool reinstall, std::optional<std::string> log_path) noexcept {
  try {
    records::DesktopUpdaterPendingStatusFile record;
    record.targetVersion = pending.version;
    record.mode = mode_text(reinstall);
    record.scheduledAt = base::unix_millis(std::chrono::system_clock::now().time_since_epoch());
    record.logPath = std::move(log_path);
    write_pending_update_status(record);
  } catch (...) {
  }
}

/// The runner could not be prepared or started: the installer itself, at once.
void fallback(const PendingUpdate& pending, const fs::path& installer, bool reinstall,
              const std::string& text) noexcept {
  report(text);
  record_launch(pending, reinstall, std::nullopt);
  try {
    platform::ProcessRequest request;
    request.program = installer;
    request.args = direct_installer_arguments();
    request.streams = platform::Streams::Discard;
    platform::spawn_detached(request);
  } catch (...) {
  }
}

}  // namespace

bool is_reinstall_mode(const std::optional<std::string>& mode) {
  return mode && base::ascii_lower(base::trim_white_space(*mode)) == "reinstall";
}

records::DesktopUpdaterInstallOnQuitResult updater_install_on_quit(UpdaterState& state,
                                                                   const std::optional<std::string>& mode) {
  const bool reinstall = is_reinstall_mode(mode);
  std::optional<fs::path> installer;
  std::optional<std::string> digest;
  {
    auto pending = state.pending_update.lock();
    if (*pending && (*pending)->downloaded_path && platform::metadata_readable(*(*pending)->downloaded_path)) {
      installer = (*pending)->downloaded_path;
      digest = (*pending)->verified_sha256;
    }
  }
  // The file is hashed outside the lock: a check or a download need not wait for it.
  if (!installer || !digest || !is_verified_installer(*installer, *digest))
    throw base::Failure(std::string(kNothingDownloaded));
  *state.install_mode.lock() = reinstall;
  state.install_on_quit.exchange(true);
  return records::DesktopUpdaterInstallOnQuitResult{mode_text(reinstall), true};
}

std::optional<records::DesktopUpdaterPendingStatusFile> read_pending_update_status() {
  try {
    return records::from_json_text<records::DesktopUpdaterPendingStatusFile>(
        platform::read_regular_file(core::pending_update_path(), std::uint64_t{1} << 20));
  } catch (...) {
    return std::nullopt;
  }
}

void write_pending_update_status(const records::DesktopUpdaterPendingStatusFile& record) {
  const fs::path path = core::pending_update_path();
  platform::create_folders(path.parent_path());
  platform::replace_file(path, records::to_pretty_json(record));
}

void clear_pending_update_status() noexcept {
  try {
    platform::remove_file(core::pending_update_path());
  } catch (...) {
  }
}

records::DesktopUpdaterBootStatus updater_get_boot_status(std::string_view current_version) {
  records::DesktopUpdaterBootStatus status;
  const auto record = read_pending_update_status();
  if (!record) {
    status.status = "none";
    return status;
  }
  status.status = record->targetVersion == current_version ? "completed" : "not_completed";
  status.targetVersion = record->targetVersion;
  status.mode = record->mode;
  status.logPath = record->logPath;
  clear_pending_update_status();
  return status;
}

ExitOptions default_exit_options() {
  ExitOptions options;
  options.cmd = "cmd";
  if constexpr (base::kPlatformName == "windows") {
    // By its path in the system folder: a bare name would be searched in the current folder first.
    if (auto system = platform::windows_system_folder()) options.cmd = *system / "cmd.exe";
  }
  return options;
}

void launch_pending_installer(UpdaterState& state) noexcept { launch_pending_installer(state, default_exit_options()); }

void launch_pending_installer(UpdaterState& state, const ExitOptions& options) noexcept {
  if (!state.install_on_quit.exchange(false)) return;
  try {
    // The two locks one after the other, never both: a running download holds the first to its end.
    const auto deadline = std::chrono::steady_clock::now() + options.lock_wait;
    const auto left = [&] {
      return std::max(std::chrono::steady_clock::duration::zero(), deadline - std::chrono::steady_clock::now());
    };
    std::optional<PendingUpdate> pending;
    if (auto lock = state.pending_update.try_lock_for(left())) {
      pending = **lock;
    } else {
      report("o download do update ainda não terminou; a instalação foi ignorada.");
      return;
    }
    bool reinstall = false;
    if (auto lock = state.install_mode.try_lock_for(left())) {
      reinstall = std::exchange(**lock, std::nullopt).value_or(false);
    } else {
      report("o modo de instalação não pôde ser lido; a instalação foi ignorada.");
      return;
    }
    if (!pending || !pending->downloaded_path || !platform::metadata_readable(*pending->downloaded_path)) return;
    const fs::path installer = *pending->downloaded_path;
    if (!pending->verified_sha256 || !is_verified_installer(installer, *pending->verified_sha256)) {
      report("o instalador baixado não é mais o arquivo verificado; a instalação foi ignorada.");
      return;
    }

    const fs::path updates = core::app_data_dir() / "updates";
    fs::path script;
    fs::path log;
    try {
      platform::create_folders(updates);
      script = updates / ("run-update-" + platform::random_uuid() + ".cmd");
      log = updates / ("install-" + platform::random_uuid() + ".log");
      platform::write_whole_file(script, runner_script(platform::current_process_id(), reinstall,
                                                       base::path_text(installer), base::path_text(log)));
    } catch (const base::Failure& error) {
      fallback(*pending, installer, reinstall, error.what());
      return;
    }
    try {
      platform::ProcessRequest request;
      request.program = options.cmd;
      request.args = runner_cmd_arguments(base::path_text(script));
      request.streams = platform::Streams::Discard;
      platform::spawn_detached(request);
    } catch (const base::Failure& error) {
      fallback(*pending, installer, reinstall,
               "UPDATER_INSTALL_LAUNCH_FAILED: Falha ao agendar instalador no encerramento (" +
                   std::string(error.what()) + ")");
      return;
    }
    record_launch(*pending, reinstall, base::path_text(log));
  } catch (...) {
    report("erro interno.");
  }
}

}  // namespace velkor::updater
