#pragma once
// What the updater hands to Windows, as pure functions: the installer's file name, the PowerShell script of
// the publisher check, the runner script that installs after the program has ended, and the argument lists
// of `powershell`, `cmd` and the installer. Every byte is fixed here, so it is tested on any machine.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "updater/pending_update.h"

namespace velkor::updater {

/// Not empty, neither "." nor "..", and free of `\`, `/`, `:`, `*`, `?`, `"`, `<`, `>`, `|`, `%` and control
/// characters: a name that lies directly in its folder and passes unchanged through the runner script.
bool is_plain_file_name(std::string_view name);

/// The installer's file name: the feed's `installerName` when it is a plain file name, otherwise
/// "Velkor Desktop v{version}-x64-setup.exe" with every character that a plain name may not hold (the
/// feed's version is unchecked text) replaced by "_".
std::string installer_file_name(const PendingUpdate& pending);

/// The one-line PowerShell script that reads the file's Authenticode signature and exits 0 when it is valid
/// and its signer's subject contains `expected` (both lower-cased with the invariant culture); 3 (printing
/// "STATUS:<status>"), 4 ("SUBJECT:" alone) or 5 ("SUBJECT:<subject>") otherwise. Both texts are single-quoted
/// literals with every quote that PowerShell reads as one doubled.
std::string publisher_script(std::string_view installer_text, std::string_view expected);

/// -NoProfile -NonInteractive -Command <publisher_script>
std::vector<std::string> publisher_powershell_arguments(std::string_view installer_text, std::string_view expected);

/// The update runner, UTF-8 without a byte-order mark, every line ending with CR LF. Waits for the process
/// `pid` to end (at most 180 one-second pauses), runs the installed program's uninstaller first when
/// `reinstall`, runs the installer silently, logs each step to `log_text` and deletes itself. In the two
/// paths every `"` is doubled and then every `%` is written `%%`; when either holds a non-ASCII character,
/// "chcp 65001 >NUL" follows the first line, so that cmd reads the paths as UTF-8.
std::string runner_script(std::uint32_t pid, bool reinstall, std::string_view installer_text,
                          std::string_view log_text);

/// /C <script path>
std::vector<std::string> runner_cmd_arguments(std::string_view script_text);

/// The installer's single silent switch when it is started without the runner: /S
std::vector<std::string> direct_installer_arguments();

}  // namespace velkor::updater
