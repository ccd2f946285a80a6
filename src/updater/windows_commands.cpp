/*
 * Builds the file name, scripts and argument lists for installing an update on Windows; it only
 * returns text and starts nothing itself. The feed's texts are unchecked, so each is fitted to the
 * place it goes: file names are tested or rewritten code point by code point, PowerShell values
 * are escaped as single-quoted literals, and batch paths go through script_path_value.
 * updater_download takes its target name from installer_file_name, and verify_installer_publisher
 * runs the publisher script and reads its exit code and output.
 */
#include "updater/windows_commands.h"

#include "base/utf8.h"
#include "platform/signature_commands.h"

namespace velkor::updater {
namespace {

bool is_forbidden(char32_t c) {
  switch (c) {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
    case '%':
      return true;
    default:
      // Covers U+0000 as well, which for_each_code_point passes for an ill-formed sequence; that
      // is how broken UTF-8 is refused.
      return c < 0x20 || (c >= 0x7F && c <= 0x9F);
  }
}

/// Each code point of `text` in turn; an ill-formed sequence counts as one forbidden character.
template <class F>
void for_each_code_point(std::string_view text, F&& f) {
  for (std::size_t i = 0; i < text.size();) {
    const base::Utf8Sequence seq = base::decode_utf8_at(text, i);
    // The original bytes go along with the code point, so a caller can copy a character unchanged
    // without encoding it again.
    f(seq.well_formed ? seq.code_point : char32_t{0}, text.substr(i, seq.length));
    i += seq.length;
  }
}

// A batch file reads `%%` as one literal percent sign, so a folder named "100%" is written as
// "100%%" and is not taken for the start of a variable.
std::string script_path_value(std::string_view path_text) {
  std::string out;
  out.reserve(path_text.size() + 8);
  for (char c : path_text) {
    if (c == '"') {
      out += "\"\"";
    } else if (c == '%') {
      out += "%%";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool has_non_ascii(std::string_view text) {
  for (char c : text) {
    // `char` may be signed, in which case a byte such as 0xC3 is negative and would never reach
    // 0x80 without the cast.
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace

bool is_plain_file_name(std::string_view name) {
  // These two names hold no forbidden character but mean the folder itself and its parent, so they
  // are refused separately.
  if (name.empty() || name == "." || name == "..") return false;
  bool plain = true;
  for_each_code_point(name, [&](char32_t c, std::string_view) { plain = plain && !is_forbidden(c); });
  return plain;
}

std::string installer_file_name(const PendingUpdate& pending) {
  // A feed name is taken whole or not at all: one forbidden character drops it, and the name is
  // built from the version instead.
  if (pending.installer_name && is_plain_file_name(*pending.installer_name)) return *pending.installer_name;
  const std::string wanted = "Velkor Desktop v" + pending.version + "-x64-setup.exe";
  std::string out;
  out.reserve(wanted.size());
  for_each_code_point(wanted, [&](char32_t c, std::string_view bytes) {
    // Each forbidden character becomes one "_": version "1.2/3" gives "Velkor Desktop
    // v1.2_3-x64-setup.exe".
    if (is_forbidden(c)) {
      out.push_back('_');
    } else {
      out += bytes;
    }
  });
  return out;
}

// The status is tested first, so the signer's subject is read only from a valid signature. The
// subject is printed before it is compared, which lets verify_installer_publisher quote it when
// the script ends with 5. Every subject contains an empty text, so `expected` must not be blank;
// required_publishers drops blank names.
std::string publisher_script(std::string_view installer_text, std::string_view expected) {
  using platform::powershell_single_quote_escape;
  return "$sig = Get-AuthenticodeSignature -LiteralPath '" + powershell_single_quote_escape(installer_text) +
         "'; if ($sig.Status -ne 'Valid') { Write-Output ('STATUS:' + $sig.Status); exit 3 }"
         "; $subject = $sig.SignerCertificate.Subject"
         "; if ([string]::IsNullOrWhiteSpace($subject)) { Write-Output 'SUBJECT:'; exit 4 }"
         "; Write-Output ('SUBJECT:' + $subject)"
         "; if ($subject.ToLowerInvariant().Contains('" +
         powershell_single_quote_escape(expected) + "'.ToLowerInvariant())) { exit 0 }; exit 5";
}

std::vector<std::string> publisher_powershell_arguments(std::string_view installer_text, std::string_view expected) {
  return {"-NoProfile", "-NonInteractive", "-Command", publisher_script(installer_text, expected)};
}

std::string runner_script(std::uint32_t pid, bool reinstall, std::string_view installer_text,
                          std::string_view log_text) {
  const std::string installer = script_path_value(installer_text);
  const std::string log = script_path_value(log_text);
  // The wait loop depends on `goto`: cmd expands %RETRIES% when it reads the whole parenthesised
  // block, and jumping back to the label makes it read the block again with the new value. The
  // count falls from 180 to 0 in one-second pauses, after which the installer runs even if the
  // process is still listed. The first echo uses `>` to start a new log, and later steps append
  // with `>>`. A missing uninstaller is logged and the installer still runs.
  std::vector<std::string> lines = {
      "@echo off",
      "setlocal",
      "set \"TARGET_PID=" + std::to_string(pid) + "\"",
      std::string("set \"MODE=") + (reinstall ? "reinstall" : "update") + "\"",
      "set \"INSTALLER_PATH=" + installer + "\"",
      "set \"LOG_PATH=" + log + "\"",
      "echo [%date% %time%] update runner started mode=%MODE%>\"%LOG_PATH%\"",
      "set /a RETRIES=180",
      ":wait_loop",
      "tasklist /FI \"PID eq %TARGET_PID%\" 2>NUL | find /I \"%TARGET_PID%\" >NUL",
      "if %ERRORLEVEL% EQU 0 (",
      "if %RETRIES% LEQ 0 goto run_install",
      "set /a RETRIES-=1",
      "timeout /t 1 /nobreak >NUL",
      "goto wait_loop",
      ")",
      ":run_install",
      "if /I \"%MODE%\"==\"reinstall\" (",
      "if exist \"%LOCALAPPDATA%\\Programs\\Velkor Desktop\\uninstall.exe\" (",
      "echo [%date% %time%] running uninstall>>\"%LOG_PATH%\"",
      "\"%LOCALAPPDATA%\\Programs\\Velkor Desktop\\uninstall.exe\" /S >>\"%LOG_PATH%\" 2>&1",
      "timeout /t 2 /nobreak >NUL",
      ") else (",
      "echo [%date% %time%] uninstall.exe not found. Continuing with installer.>>\"%LOG_PATH%\"",
      ")",
      ")",
      "echo [%date% %time%] running installer>>\"%LOG_PATH%\"",
      "\"%INSTALLER_PATH%\" /S >>\"%LOG_PATH%\" 2>&1",
      "echo [%date% %time%] installer exit=%ERRORLEVEL%>>\"%LOG_PATH%\"",
      "del \"%~f0\" >NUL 2>&1",
      "exit /b 0",
  };
  // cmd reads a batch file in the console's code page; UTF-8 paths need it switched first.
  if (has_non_ascii(installer_text) || has_non_ascii(log_text)) lines.insert(lines.begin() + 1, "chcp 65001 >NUL");
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

// With /C, cmd ends once the script has finished instead of staying open.
std::vector<std::string> runner_cmd_arguments(std::string_view script_text) { return {"/C", std::string(script_text)}; }

std::vector<std::string> direct_installer_arguments() { return {"/S"}; }

}  // namespace velkor::updater
