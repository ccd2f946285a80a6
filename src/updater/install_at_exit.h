#pragma once
// Installing a downloaded update when the program exits, and telling the next start how it went: the
// scheduling command, the launch of the update runner at exit (or of the installer itself when the runner
// cannot be started), the launch record `updates/pending-update.json`, and the boot status.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "records/updater_records.h"
#include "updater/updater_state.h"

namespace velkor::updater {

/// The text trimmed of Unicode white space, ASCII-lower-cased, equals "reinstall"; none is false.
bool is_reinstall_mode(const std::optional<std::string>& mode);

/// updater_install_on_quit: requires a downloaded installer that is still the verified file; stores the mode
/// (the last call wins) and marks the install for the exit. Throws Failure with
/// "Nenhum update baixado para instalar.".
records::DesktopUpdaterInstallOnQuitResult updater_install_on_quit(UpdaterState& state,
                                                                   const std::optional<std::string>& mode);

/// The launch record; none when the file is missing, unreadable or not a valid record.
std::optional<records::DesktopUpdaterPendingStatusFile> read_pending_update_status();
/// Creates the folder and writes the record as pretty JSON. Throws Failure with the file system's text.
void write_pending_update_status(const records::DesktopUpdaterPendingStatusFile& record);
/// Deletes the record; the result is ignored.
void clear_pending_update_status() noexcept;

/// updater_get_boot_status: "none" without a valid record (which then stays on disk); otherwise "completed"
/// when `current_version` equals the record's target byte for byte, else "not_completed", and the record is
/// deleted. Never fails.
records::DesktopUpdaterBootStatus updater_get_boot_status(std::string_view current_version);

/// What the exit's launch uses of the system.
struct ExitOptions {
  /// The command interpreter that runs the update runner.
  std::filesystem::path cmd;
  /// How long the exit waits for the updater's two locks together. A download still running then (a stalled
  /// transfer) makes the exit skip the install, with a line on the standard error stream, rather than keep
  /// the program from ending.
  std::chrono::milliseconds lock_wait{30'000};
};

/// cmd.exe by its path in the system folder on Windows; "cmd" looked up on PATH elsewhere.
ExitOptions default_exit_options();

/// Called on the event-loop thread when the loop ends. Does nothing unless `install_on_quit` is set;
/// otherwise clears it, takes the pending update and the mode, and schedules the installer. Never fails to
/// its caller; failures are written to the standard error stream.
void launch_pending_installer(UpdaterState& state) noexcept;
void launch_pending_installer(UpdaterState& state, const ExitOptions& options) noexcept;

}  // namespace velkor::updater
