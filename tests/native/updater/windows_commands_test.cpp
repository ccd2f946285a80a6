// What the updater hands to Windows, byte for byte: installer names, the publisher script and the runner.

#include <gtest/gtest.h>

#include <string>

#include "base/windows_command_line.h"
#include "updater/windows_commands.h"

namespace velkor::updater {
namespace {

std::string crlf(std::string_view lines) {
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The runner, with TARGET_PID, MODE, INSTALLER_PATH and LOG_PATH left for the test to fill in.
constexpr std::string_view kRunnerHead = "@echo off\nsetlocal\n";
constexpr std::string_view kRunnerTail = R"(echo [%date% %time%] update runner started mode=%MODE%>"%LOG_PATH%"
set /a RETRIES=180
:wait_loop
tasklist /FI "PID eq %TARGET_PID%" 2>NUL | find /I "%TARGET_PID%" >NUL
if %ERRORLEVEL% EQU 0 (
if %RETRIES% LEQ 0 goto run_install
set /a RETRIES-=1
timeout /t 1 /nobreak >NUL
goto wait_loop
)
:run_install
if /I "%MODE%"=="reinstall" (
if exist "%LOCALAPPDATA%\Programs\Velkor Desktop\uninstall.exe" (
echo [%date% %time%] running uninstall>>"%LOG_PATH%"
"%LOCALAPPDATA%\Programs\Velkor Desktop\uninstall.exe" /S >>"%LOG_PATH%" 2>&1
timeout /t 2 /nobreak >NUL
) else (
echo [%date% %time%] uninstall.exe not found. Continuing with installer.>>"%LOG_PATH%"
)
)
echo [%date% %time%] running installer>>"%LOG_PATH%"
"%INSTALLER_PATH%" /S >>"%LOG_PATH%" 2>&1
echo [%date% %time%] installer exit=%ERRORLEVEL%>>"%LOG_PATH%"
del "%~f0" >NUL 2>&1
exit /b 0
)";

std::string expected_runner(bool chcp, const std::string& pid, const std::string& mode, const std::string& installer,
                            const std::string& log) {
  std::string text(kRunnerHead);
  if (chcp) text.insert(std::string("@echo off\n").size(), "chcp 65001 >NUL\n");
  text += "set \"TARGET_PID=" + pid + "\"\nset \"MODE=" + mode + "\"\nset \"INSTALLER_PATH=" + installer +
          "\"\nset \"LOG_PATH=" + log + "\"\n";
  text += kRunnerTail;
  return crlf(text);
}

TEST(RunnerScript, IsTheThirtyOneLinesExactlyForAsciiPaths) {
  const std::string installer = R"(C:\Users\ana\AppData\Local\VelkorAI\updates\Velkor Desktop v0.7.0-x64-setup.exe)";
  const std::string log = R"(C:\Users\ana\AppData\Local\VelkorAI\updates\install-0f.log)";
  const std::string script = runner_script(4242, false, installer, log);
  EXPECT_EQ(script, expected_runner(false, "4242", "update", installer, log));
  EXPECT_EQ(runner_script(7, true, installer, log), expected_runner(false, "7", "reinstall", installer, log));

  // 31 lines, each ending with CR LF, the last too; no byte-order mark, no bare line feed.
  std::size_t lines = 0;
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] == '\n') {
      ++lines;
      EXPECT_EQ(script[i - 1], '\r') << "line " << lines;
    }
  }
  EXPECT_EQ(lines, 31u);
  EXPECT_TRUE(script.ends_with("exit /b 0\r\n"));
  EXPECT_TRUE(script.starts_with("@echo off\r\n"));
}

TEST(RunnerScript, EscapesQuotesAndPercentAndSwitchesToUtf8ForOtherText) {
  struct Case {
    std::string installer, log;
    bool chcp;
    std::string installer_written, log_written;
  };
  const Case cases[] = {
      // A quote is doubled, then a percent sign is written twice so that `set` keeps it.
      {R"(C:\a"b\setup.exe)", R"(C:\x.log)", false, R"(C:\a""b\setup.exe)", R"(C:\x.log)"},
      {R"(C:\Users\100%\setup.exe)", R"(C:\Users\%USERNAME%\x.log)", false, R"(C:\Users\100%%\setup.exe)",
       R"(C:\Users\%%USERNAME%%\x.log)"},
      {R"(C:\a"%b\s.exe)", R"(C:\l.log)", false, R"(C:\a""%%b\s.exe)", R"(C:\l.log)"},
      // Accented names (common in profile folders): cmd must read the file as UTF-8.
      {"C:\\Users\\Jos\xC3\xA9\\setup.exe", R"(C:\l.log)", true, "C:\\Users\\Jos\xC3\xA9\\setup.exe", R"(C:\l.log)"},
      {R"(C:\s.exe)", "C:\\Users\\Jo\xC3\xA3o\\l.log", true, R"(C:\s.exe)", "C:\\Users\\Jo\xC3\xA3o\\l.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.installer + " / " + c.log);
    EXPECT_EQ(runner_script(12, false, c.installer, c.log),
              expected_runner(c.chcp, "12", "update", c.installer_written, c.log_written));
  }
}

TEST(RunnerScript, CommandLinesOfTheLaunch) {
  EXPECT_EQ(runner_cmd_arguments(R"(C:\u\run-update-1.cmd)"),
            (std::vector<std::string>{"/C", R"(C:\u\run-update-1.cmd)"}));
  EXPECT_EQ(direct_installer_arguments(), (std::vector<std::string>{"/S"}));
  EXPECT_EQ(base::windows_command_line("cmd.exe", runner_cmd_arguments(R"(C:\My Data\run.cmd)")),
            R"(cmd.exe /C "C:\My Data\run.cmd")");
}

TEST(InstallerFileName, UsesAPlainFeedNameElseASafeDefault) {
  struct Case {
    const char* version;
    std::optional<std::string> name;
    const char* file;
  };
  const Case cases[] = {
      {"0.7.0", std::nullopt, "Velkor Desktop v0.7.0-x64-setup.exe"},
      {"0.7.0", "VelkorSetup.exe", "VelkorSetup.exe"},
      {"0.7.0", "setup v0.7 (x64).exe", "setup v0.7 (x64).exe"},
      {"0.7.0", "", "Velkor Desktop v0.7.0-x64-setup.exe"},
      {"0.7.0", ".", "Velkor Desktop v0.7.0-x64-setup.exe"},
      {"0.7.0", "..", "Velkor Desktop v0.7.0-x64-setup.exe"},
      {"0.7.0", "../setup.exe", "Velkor Desktop v0.7.0-x64-setup.exe"},
      {"0.7.0", R"(sub\setup.exe)", "Velkor Desktop v0.7.0-x64-setup.exe"},
      {"0.7.0", "C:setup.exe", "Velkor Desktop v0.7.0-x64-setup.exe"},
      {"0.7.0", "setup.exe:stream", "Velkor Desktop v0.7.0-x64-setup.exe"},
      {"0.7.0", "100%.exe", "Velkor Desktop v0.7.0-x64-setup.exe"},
      {"0.7.0", "a*b?.exe", "Velkor Desktop v0.7.0-x64-setup.exe"},
      {"0.7.0", "a\"b<c>|.exe", "Velkor Desktop v0.7.0-x64-setup.exe"},
      {"0.7.0", "tab\there.exe", "Velkor Desktop v0.7.0-x64-setup.exe"},
      {"0.7.0", "c1\xC2\x85.exe", "Velkor Desktop v0.7.0-x64-setup.exe"},  // U+0085, a control character
      {"0.7.0", "instala\xC3\xA7\xC3\xA3o.exe", "instala\xC3\xA7\xC3\xA3o.exe"},
      // The feed's version is unchecked text: the default name is made plain as a whole.
      {R"(1.0\..\..\x)", std::nullopt, "Velkor Desktop v1.0_.._.._x-x64-setup.exe"},
      {"1.0/../x", std::nullopt, "Velkor Desktop v1.0_.._x-x64-setup.exe"},
      {"%APPDATA%", std::nullopt, "Velkor Desktop v_APPDATA_-x64-setup.exe"},
      {"1:2*3?\"<>|\n", std::nullopt, "Velkor Desktop v1_2_3______-x64-setup.exe"},
  };
  for (const Case& c : cases) {
    PendingUpdate pending;
    pending.version = c.version;
    pending.installer_url = "http://localhost/setup.exe";
    pending.installer_name = c.name;
    const std::string file = installer_file_name(pending);
    EXPECT_EQ(file, c.file) << (c.name ? *c.name : std::string("<no name>")) << " " << c.version;
    EXPECT_TRUE(is_plain_file_name(file)) << file;
  }
}

TEST(PublisherScript, IsOneLineWithBothLiteralsQuotedForPowerShell) {
  const std::string script = publisher_script(R"(C:\u\Velkor Desktop v0.7.0-x64-setup.exe)", "Velkor AI");
  EXPECT_EQ(script,
            "$sig = Get-AuthenticodeSignature -LiteralPath 'C:\\u\\Velkor Desktop v0.7.0-x64-setup.exe'; "
            "if ($sig.Status -ne 'Valid') { Write-Output ('STATUS:' + $sig.Status); exit 3 }; "
            "$subject = $sig.SignerCertificate.Subject; "
            "if ([string]::IsNullOrWhiteSpace($subject)) { Write-Output 'SUBJECT:'; exit 4 }; "
            "Write-Output ('SUBJECT:' + $subject); "
            "if ($subject.ToLowerInvariant().Contains('Velkor AI'.ToLowerInvariant())) { exit 0 }; exit 5");
  // Every quote that PowerShell reads as one, ASCII or typographic, is doubled inside the literals.
  const std::string quoted = publisher_script("C:\\O'Brien\\s.exe",
                                              "Jo\xE2\x80\x99s \xE2\x80\x98"
                                              "A\xE2\x80\x9A"
                                              "B\xE2\x80\x9B'");
  EXPECT_NE(quoted.find("-LiteralPath 'C:\\O''Brien\\s.exe';"), std::string::npos) << quoted;
  EXPECT_NE(quoted.find("Contains('Jo\xE2\x80\x99\xE2\x80\x99s \xE2\x80\x98\xE2\x80\x98"
                        "A\xE2\x80\x9A\xE2\x80\x9A"
                        "B\xE2\x80\x9B\xE2\x80\x9B'''.ToLowerInvariant())"),
            std::string::npos)
      << quoted;
  EXPECT_EQ(
      publisher_powershell_arguments("C:\\s.exe", "X"),
      (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-Command", publisher_script("C:\\s.exe", "X")}));
}

}  // namespace
}  // namespace velkor::updater
