#pragma once
// The update check and the installer download: the channel's feed, the pending update in the application
// state, the installer written into the data folder's `updates` folder and checked by SHA-256 and by its
// Authenticode publisher.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/updater_records.h"
#include "updater/updater_state.h"

namespace velkor::updater {

/// The publisher that every installer must carry (the subject of the maker's code-signing certificate),
/// unless VELKOR_DESKTOP_UPDATER_PUBLISHER names another.
inline constexpr std::string_view kBuiltInPublisher = "Velkor AI";

/// The installer is held whole in memory; a larger answer is refused.
inline constexpr std::uint64_t kMaxInstallerBytes = 512ull * 1024 * 1024;
/// The largest update feed answer that is read.
inline constexpr std::uint64_t kMaxFeedBytes = 1024ull * 1024;

/// Redirects followed for one request, the feed's and the installer's alike.
inline constexpr int kMaxRedirects = 8;

/// Checks the installer's publisher against one expected name; throws base::Failure with the check's text.
using PublisherCheck = std::function<void(const std::filesystem::path& installer, const std::string& expected)>;

/// Runs `powershell` (-NoProfile -NonInteractive -Command <publisher_script>) and waits for it. Throws
/// base::Failure with "Falha ao verificar assinatura do instalador: {}" when it cannot be started, and with
/// "UPDATER_PUBLISHER_INVALID: Assinatura/publisher inválido no instalador baixado. {}" for any exit code but
/// 0 (the detail: its trimmed standard error, else its trimmed standard output, else its exit status).
void verify_installer_publisher(const std::filesystem::path& installer, std::string_view expected,
                                const std::filesystem::path& powershell);

/// The Windows check through `powershell`.
PublisherCheck powershell_publisher_check(std::filesystem::path powershell);
/// Systems without Authenticode: every installer fails the check, so nothing unverified is ever kept.
PublisherCheck unavailable_publisher_check();
/// The check of this build: PowerShell from the system folder on Windows, unavailable elsewhere.
PublisherCheck this_platform_publisher_check();

/// The publishers that the installer must match, each trimmed: VELKOR_DESKTOP_UPDATER_PUBLISHER (when set,
/// valid and not blank) or kBuiltInPublisher, always; then the feed's `installerPublisher` when it is not
/// blank and differs. The feed can be moved by the page's service override, so it may add a requirement but
/// never replace the program's own.
std::vector<std::string> required_publishers(const PendingUpdate& pending);

/// Whether `path` is a regular file whose SHA-256 is `expected_hex`: how a downloaded installer is known to
/// be the one that was verified.
bool is_verified_installer(const std::filesystem::path& path, std::string_view expected_hex) noexcept;

/// updater_check: asks the feed of the effective channel, keeps, replaces or clears the pending update, and
/// answers the check. Throws base::Failure with the text the page receives.
records::DesktopUpdaterCheckResult fetch_update_feed(UpdaterState& state, std::string_view current_version);

/// updater_download: the check again, then the pending update's installer downloaded (redirects followed by
/// hand, each target on the download host allow-list before it is requested), written, checked and
/// recorded. Holds `pending_update` from after the check to its answer. Throws base::Failure.
records::DesktopUpdaterCheckResult updater_download(UpdaterState& state, std::string_view current_version,
                                                    const PublisherCheck& check_publisher);

}  // namespace velkor::updater
