#pragma once
// The route to the Windows data-protection API through PowerShell (platform::powershell_program()): the
// command line is built by pure functions, and the child runs through run_process. Both scripts read their Base64 input
// from standard input, so no data ever appears on a command line (which is length-limited and visible to other
// programs).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::platform::dpapi {

/// The arguments after the program name: -NoProfile -NonInteractive -Command <script>.
std::vector<std::string> powershell_arguments(std::string_view script);

/// The script that protects the Base64 bytes read from standard input and writes the result as Base64.
std::string protect_script();
/// The script that unprotects the Base64 bytes read from standard input and writes the result as Base64.
std::string unprotect_script();

/// Runs a script and answers its trimmed standard output. Throws ProtectorUnavailable with
/// "Falha ao executar PowerShell DPAPI: {}" when PowerShell cannot be started, and Failure with
/// "DPAPI falhou: {}" when the script fails.
std::string run_script(std::string_view script, std::optional<std::string_view> input);

/// Throw like run_script, and Failure with "Falha ao decodificar payload DPAPI protegido: {}" or
/// "Falha ao decodificar payload DPAPI descriptografado: {}" when the script's answer is not Base64.
std::string protect(std::string_view bytes);
std::string unprotect(std::string_view bytes);

}  // namespace velkor::platform::dpapi
