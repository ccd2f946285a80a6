// Install on quit, the launch at exit (the runner through a recording cmd, the direct fallback, the waits
// for a running download) and the boot status at the next start.

#include "updater/install_at_exit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <sstream>

#include "base/clock.h"
#include "base/path_text.h"
#include "core/paths.h"
#include "platform/process.h"
#include "platform/sha256.h"
#include "platform/system_folder.h"
#include "records/codec.h"
#include "records/updater_records.h"
#include "support/failure_text.h"
#include "updater/update_check.h"
#include "updater/windows_commands.h"
#include "updater_fixture.h"

namespace velkor::updater {
namespace {

using records::to_compact_json;
using testing::failure_text;

class InstallTest : public UpdaterTest {
 protected:
  /// A downloaded, verified installer: a fake that records its arguments, so a direct start shows them.
  fs::path downloaded(const std::string& version = "0.7.0") {
    const fs::path installer = updates() / ("Velkor Desktop v" + version + "-x64-setup.exe");
    write_installer(installer);
    PendingUpdate p;
    p.version = version;
    p.installer_url = "http://localhost/i.exe";
    p.downloaded_path = installer;
    p.verified_sha256 = platform::sha256_hex(testing::read_bytes(installer));
    *state_.pending_update.lock() = p;
    return installer;
  }
  std::string record_text() const { return testing::read_bytes(updates() / "pending-update.json"); }
  std::vector<fs::path> scripts() const {
    std::vector<fs::path> found;
    if (!fs::exists(updates())) return found;
    for (const auto& e : fs::directory_iterator(updates())) {
      if (e.path().filename().string().starts_with("run-update-")) found.push_back(e.path());
    }
    return found;
  }
  /// Runs the launch with the standard error stream captured; answers what it received.
  std::string launch(const ExitOptions& options) {
    ::testing::internal::CaptureStderr();
    launch_pending_installer(state_, options);
    return ::testing::internal::GetCapturedStderr();
  }
  /// Writes "<count>|<arg>|...|" to installer-ran beside itself when started.
  static void write_installer(const fs::path& installer) {
    testing::write_fake_program(installer, testing::Recipe().record_argc(installer.parent_path() / "installer-ran"));
  }
  ExitOptions with_cmd() {
    ExitOptions o = default_exit_options();
    o.cmd = "cmd";  // by its bare name, found on PATH: the fake
    return o;
  }
  ExitOptions without_cmd() {
    ExitOptions o;
    o.cmd = bin() / "no-such-cmd";
    return o;
  }
};

TEST_F(InstallTest, TheRunnerGoesThroughTheSystemsCmd) {
#ifdef _WIN32
  // By its path in the system folder, never a bare name searched in the current folder first.
  EXPECT_EQ(default_exit_options().cmd, *platform::windows_system_folder() / "cmd.exe");
#else
  EXPECT_EQ(default_exit_options().cmd, "cmd");
#endif
}

TEST_F(InstallTest, InstallOnQuitNeedsTheVerifiedFile) {
  const std::string nothing = "Nenhum update baixado para instalar.";
  const std::function<void()> setups[] = {
      [&] { state_.pending_update.lock()->reset(); },
      [&] {
        downloaded();
        (*state_.pending_update.lock())->downloaded_path.reset();
      },
      [&] { fs::remove(downloaded()); },
      [&] { testing::write_bytes(downloaded(), "changed after its checks"); },
      [&] {
        const fs::path file = downloaded();
        fs::remove(file);
        fs::create_directories(file);  // no longer a regular file
      },
  };
  for (const auto& setup : setups) {
    fs::remove_all(updates());
    setup();
    EXPECT_EQ(failure_text([&] { updater_install_on_quit(state_, "reinstall"); }), nothing);
    EXPECT_FALSE(state_.install_on_quit.load());
    EXPECT_FALSE(state_.install_mode.lock()->has_value());
  }
}

TEST_F(InstallTest, InstallOnQuitStoresTheModeTheLastCallWinning) {
  downloaded();
  struct Case {
    std::optional<std::string> mode;
    const char* answer;
  };
  const Case cases[] = {
      {"reinstall", R"({"mode":"reinstall","scheduled":true})"},
      {" REINSTALL\t", R"({"mode":"reinstall","scheduled":true})"},
      {"\xC2\xA0Reinstall\xE3\x80\x80", R"({"mode":"reinstall","scheduled":true})"},  // Unicode blanks
      {"update", R"({"mode":"update","scheduled":true})"},
      {"re install", R"({"mode":"update","scheduled":true})"},
      {"", R"({"mode":"update","scheduled":true})"},
      {std::nullopt, R"({"mode":"update","scheduled":true})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode.value_or("<none>"));
    EXPECT_EQ(to_compact_json(updater_install_on_quit(state_, c.mode)), c.answer);
    EXPECT_TRUE(state_.install_on_quit.load());
    EXPECT_EQ(*state_.install_mode.lock(), std::string(c.answer).find("reinstall") != std::string::npos);
  }
  updater_install_on_quit(state_, "reinstall");
  updater_install_on_quit(state_, "update");
  EXPECT_EQ(*state_.install_mode.lock(), false);
}

TEST_F(InstallTest, TheExitStartsTheRunnerThroughCmdAndRecordsTheLaunch) {
  FakeProgram cmd(bin(), "cmd");
  for (bool reinstall : {false, true}) {
    SCOPED_TRACE(reinstall);
    fs::remove_all(updates());
    fs::remove_all(cmd.calls_dir());
    const fs::path installer = downloaded();
    *state_.install_mode.lock() = reinstall;
    state_.install_on_quit = true;
    const auto before = base::unix_millis(std::chrono::system_clock::now().time_since_epoch());

    EXPECT_EQ(launch(with_cmd()), "");
    ASSERT_TRUE(wait_for_file(cmd.calls_dir() / "0" / "1"));
    EXPECT_FALSE(state_.install_on_quit.load());
    EXPECT_FALSE(state_.install_mode.lock()->has_value());

    const auto calls = cmd.calls();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].size(), 2u);
    EXPECT_EQ(calls[0][0], "/C");
    const std::vector<fs::path> written = scripts();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(calls[0][1], base::path_text(written[0]));
    const std::string name = written[0].filename().string();  // run-update-<uuid v4>.cmd
    ASSERT_EQ(name.size(), std::string("run-update-").size() + 36 + 4);
    EXPECT_EQ(name[11 + 14], '4');
    EXPECT_TRUE(name.ends_with(".cmd"));

    const auto record = records::from_json_text<records::DesktopUpdaterPendingStatusFile>(record_text());
    EXPECT_EQ(record.targetVersion, "0.7.0");
    EXPECT_EQ(record.mode, reinstall ? "reinstall" : "update");
    EXPECT_GE(record.scheduledAt, before);
    ASSERT_TRUE(record.logPath.has_value());
    const fs::path log = base::text_path(*record.logPath);
    EXPECT_EQ(log.parent_path(), updates());
    EXPECT_TRUE(log.filename().string().starts_with("install-"));
    EXPECT_TRUE(log.filename().string().ends_with(".log"));
    EXPECT_EQ(testing::read_bytes(written[0]), runner_script(static_cast<std::uint32_t>(::getpid()), reinstall,
                                                             base::path_text(installer), *record.logPath));
    EXPECT_FALSE(fs::exists(updates() / "installer-ran"));  // the runner runs it, not the program
  }
}

TEST_F(InstallTest, WithoutCmdTheInstallerStartsDirectlyWithS) {
  downloaded();
  state_.install_on_quit = true;
  const std::string line = launch(without_cmd());
  EXPECT_TRUE(
      line.starts_with("Falha ao agendar instalador desktop: UPDATER_INSTALL_LAUNCH_FAILED: Falha ao agendar "
                       "instalador no encerramento ("))
      << line;
  EXPECT_TRUE(line.ends_with(")\n")) << line;
  ASSERT_TRUE(wait_for_file(updates() / "installer-ran"));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(testing::read_bytes(updates() / "installer-ran"), "1|/S|");
  const auto record = records::from_json_text<records::DesktopUpdaterPendingStatusFile>(record_text());
  EXPECT_EQ(record.mode, "update");
  EXPECT_FALSE(record.logPath.has_value());
  EXPECT_NE(record_text().find("\"logPath\": null"), std::string::npos);
}

TEST_F(InstallTest, AnUpdatesFolderThatCannotBeMadeStillStartsTheInstaller) {
  // The installer lies elsewhere; `updates` is a file, so neither the runner nor the record can be written.
  const fs::path installer = temp_.path() / "elsewhere" / "setup.exe";
  write_installer(installer);
  testing::write_bytes(updates(), "not a folder");
  PendingUpdate p;
  p.version = "0.7.0";
  p.downloaded_path = installer;
  p.verified_sha256 = platform::sha256_hex(testing::read_bytes(installer));
  *state_.pending_update.lock() = p;
  state_.install_on_quit = true;
  FakeProgram cmd(bin(), "cmd");

  const std::string line = launch(with_cmd());
  EXPECT_TRUE(line.starts_with("Falha ao agendar instalador desktop: ")) << line;
  EXPECT_EQ(line.find("UPDATER_INSTALL_LAUNCH_FAILED"), std::string::npos) << line;
  ASSERT_TRUE(wait_for_file(installer.parent_path() / "installer-ran"));
  EXPECT_TRUE(cmd.calls().empty());
  EXPECT_EQ(testing::read_bytes(updates()), "not a folder");
}

TEST_F(InstallTest, NothingHappensWithoutAReadyInstaller) {
  FakeProgram cmd(bin(), "cmd");
  struct Case {
    const char* name;
    bool asked;
    std::function<void()> setup;
    const char* line;
  };
  const Case cases[] = {
      {"not asked", false, [&] { downloaded(); }, ""},
      {"nothing pending", true, [&] { state_.pending_update.lock()->reset(); }, ""},
      {"file vanished", true, [&] { fs::remove(downloaded()); }, ""},
      {"file changed", true, [&] { testing::write_bytes(downloaded(), "other bytes"); },
       "Falha ao agendar instalador desktop: o instalador baixado não é mais o arquivo verificado; a instalação foi "
       "ignorada.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(updates());
    c.setup();
    *state_.install_mode.lock() = true;
    state_.install_on_quit = c.asked;
    EXPECT_EQ(launch(with_cmd()), c.line);
    EXPECT_FALSE(state_.install_on_quit.load());
    EXPECT_EQ(state_.install_mode.lock()->has_value(), !c.asked);
    EXPECT_TRUE(scripts().empty());
    EXPECT_FALSE(fs::exists(updates() / "pending-update.json"));
    EXPECT_TRUE(cmd.calls().empty());
  }
}

TEST_F(InstallTest, TheExitWaitsForARunningDownloadThenUsesItsFile) {
  FakeProgram powershell(bin(), "powershell");
  FakeProgram cmd(bin(), "cmd");
  for (const bool bounded : {false, true}) {
    SCOPED_TRACE(bounded ? "the wait runs out" : "the download finishes first");
    fs::remove_all(updates());
    fs::remove_all(cmd.calls_dir());
    state_.pending_update.lock()->reset();
    routes(feed_with(R"({"version":"0.7.0","installerUrl":")" + local("/i.exe") + "\"}") +
           R"(,"/i.exe":{"body":"slow installer bytes","slowMs":)" + (bounded ? "2500" : "1200") + "}");
    auto download = std::async(std::launch::async, [&] {
      return updater_download(state_, "0.6.4", powershell_publisher_check("powershell"));
    });
    // The transfer has begun once the installer was asked for: the download holds the pending update.
    for (int i = 0; i < 250 && server().request_urls().find("/i.exe") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *state_.install_mode.lock() = false;
    state_.install_on_quit = true;
    ExitOptions options = with_cmd();
    if (bounded) options.lock_wait = std::chrono::milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    const std::string line = launch(options);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(download.get().downloaded);

    if (bounded) {
      EXPECT_EQ(line,
                "Falha ao agendar instalador desktop: o download do update ainda não terminou; a instalação foi "
                "ignorada.\n");
      EXPECT_LT(waited, std::chrono::milliseconds(2000));
      EXPECT_TRUE(scripts().empty());
      EXPECT_TRUE(cmd.calls().empty());
    } else {
      EXPECT_EQ(line, "");
      EXPECT_GE(waited, std::chrono::milliseconds(500));
      ASSERT_TRUE(wait_for_file(cmd.calls_dir() / "0" / "1"));
      const std::string script = testing::read_bytes(scripts().at(0));
      const std::string installer = base::path_text(updates() / "Velkor Desktop v0.7.0-x64-setup.exe");
      EXPECT_NE(script.find("set \"INSTALLER_PATH=" + installer + "\"\r\n"), std::string::npos) << script;
    }
  }
}

// The runner script in the system's own cmd, end to end: it waits while the program's process runs, runs the
// installed uninstaller first in "reinstall" mode (or logs that there is none), runs the installer with /S,
// logs each step with the installers' own output and the installer's exit code, deletes itself and ends with
// 0. Wine 8 has no timeout.exe, its tasklist lists no process and its find knows no /I, so under Wine those
// three are stand-ins first on PATH that answer as Windows' own do (support/fake_program.h). Wine's cmd also
// reads a batch file in its ANSI code page whatever chcp says, and makes nothing of a doubled % outside a
// for loop, so there the installer's folder is plain ASCII; on Windows it needs both.
TEST_F(InstallTest, TheRunnerScriptInstallsInTheSystemsCmd) {
#ifndef _WIN32
  GTEST_SKIP() << "not on Linux: the runner is a Windows batch file, run by cmd";
#else
  const bool wine = velkor::test::running_under_wine();
  // The program that the runner waits for writes `ended` as it ends. On Windows it runs for 1.5 s; under Wine
  // it runs until the runner's first pause, which the stand-in of timeout marks as `paused` (the case that
  // waits has no uninstaller, whose own pause would end it as well).
  const fs::path ended = temp_.path() / "ended";
  const fs::path paused = temp_.path() / "paused";
  if (wine) {
    testing::write_fake_program(bin() / "timeout.exe", testing::Recipe().write(paused, "").sleep_ms(100));
    testing::write_fake_program(bin() / "tasklist.exe", testing::Recipe().list_process());
    testing::write_fake_program(bin() / "find.exe", testing::Recipe().find_input());
  }
  const fs::path folder = temp_.path() / (wine ? fs::path("updates folder") : fs::path(u8"Atualizações 100% prontas"));
  const fs::path installer = folder / "Velkor Desktop v0.7.0-x64-setup.exe";
  const fs::path ran = temp_.path() / "ran.log";
  // The installer shows `ended`, and fails without it.
  testing::write_fake_program(installer,
                              testing::Recipe().record_lines(ran).cat(ended).out("installer output\n").exit(3));
  const fs::path uninstaller = temp_.path() / "local" / "Programs" / "Velkor Desktop" / "uninstall.exe";

  struct Case {
    const char* name;
    bool reinstall;
    bool installed;
    bool program_running;
    std::vector<std::string> log;
    std::string ran;
  };
  const Case cases[] = {
      {"update, while the program runs",
       false,
       true,
       true,
       {"update runner started mode=update", "running installer", "program ended", "installer output",
        "installer exit=3"},
       "Velkor Desktop v0.7.0-x64-setup\n/S\n--\n"},
      {"reinstall",
       true,
       true,
       false,
       {"update runner started mode=reinstall", "running uninstall", "uninstaller output", "running installer",
        "program ended", "installer output", "installer exit=3"},
       "uninstall\n/S\n--\nVelkor Desktop v0.7.0-x64-setup\n/S\n--\n"},
      {"reinstall without an uninstaller",
       true,
       false,
       false,
       {"update runner started mode=reinstall", "uninstall.exe not found. Continuing with installer.",
        "running installer", "program ended", "installer output", "installer exit=3"},
       "Velkor Desktop v0.7.0-x64-setup\n/S\n--\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(updates());
    fs::create_directories(updates());
    fs::remove(ran);
    fs::remove_all(uninstaller.parent_path());
    if (c.installed) {
      testing::write_fake_program(uninstaller, testing::Recipe().record_lines(ran).out("uninstaller output\n"));
    }
    // The program: one that runs (see above), or one that ends at once.
    const fs::path program = bin() / ("program-" + std::to_string(&c - cases) + ".exe");
    const fs::path pid_file = temp_.path() / "program.pid";
    fs::remove(pid_file);
    fs::remove(ended);
    fs::remove(paused);
    testing::Recipe life = testing::Recipe().record_pid(pid_file);
    if (c.program_running) wine ? life.wait_for_file(paused, 20'000) : life.sleep_ms(1500);
    testing::write_fake_program(program, life.write(ended, "program ended\n"));
    platform::ProcessRequest spawn;
    spawn.program = program;
    platform::spawn_detached(spawn);
    ASSERT_TRUE(wait_for_file(pid_file));
    std::uint32_t pid = 0;
    for (int i = 0; i < 250 && pid == 0; ++i) {
      std::istringstream(testing::read_bytes(pid_file)) >> pid;
      if (pid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(pid, 0u);

    const fs::path script = updates() / "run-update-test.cmd";
    const fs::path log = updates() / "install-test.log";
    testing::write_bytes(script, runner_script(pid, c.reinstall, base::path_text(installer), base::path_text(log)));
    platform::ProcessRequest runner;
    runner.program = default_exit_options().cmd;
    runner.args = runner_cmd_arguments(base::path_text(script));
    runner.deadline = std::chrono::seconds(60);
    const auto result = platform::run_process(runner);

    EXPECT_EQ(result.exit_code, 0) << result.stdout_text << result.stderr_text;
    EXPECT_FALSE(fs::exists(script));
    EXPECT_EQ(testing::read_bytes(ran), c.ran);
    // Each step's line carries the date and time in brackets; the installers' output is as they wrote it.
    std::vector<std::string> lines;
    std::istringstream text(testing::read_bytes(log));
    for (std::string line; std::getline(text, line);) {
      if (line.ends_with('\r')) line.pop_back();
      if (line.starts_with('[')) {
        const std::size_t end = line.find("] ");
        EXPECT_GT(end, 1u) << line;
        line.erase(0, end == std::string::npos ? 0 : end + 2);
      }
      lines.push_back(line);
    }
    EXPECT_EQ(lines, c.log);
  }
#endif
}

class BootStatusTest : public UpdaterTest {
 protected:
  fs::path record() const { return updates() / "pending-update.json"; }
};

TEST_F(BootStatusTest, ComparesTheTargetByteForByteAndDeletesTheRecord) {
  struct Case {
    std::string file;
    std::string answer;
  };
  const std::string none = R"({"status":"none","targetVersion":null,"mode":null,"logPath":null})";
  const Case cases[] = {
      {R"({"targetVersion":"0.6.4","mode":"update","scheduledAt":1700000000000,"logPath":"C:\\u\\install-1.log"})",
       R"({"status":"completed","targetVersion":"0.6.4","mode":"update","logPath":"C:\\u\\install-1.log"})"},
      {R"({"targetVersion":"0.6.4","mode":"reinstall","scheduledAt":0,"logPath":null})",
       R"({"status":"completed","targetVersion":"0.6.4","mode":"reinstall","logPath":null})"},
      {R"({"targetVersion":"0.7.0","mode":"update","scheduledAt":1})",
       R"({"status":"not_completed","targetVersion":"0.7.0","mode":"update","logPath":null})"},
      {R"({"targetVersion":"v0.6.4","mode":"update","scheduledAt":1,"logPath":null})",
       R"({"status":"not_completed","targetVersion":"v0.6.4","mode":"update","logPath":null})"},
      {R"({"targetVersion":" 0.6.4","mode":"update","scheduledAt":1,"logPath":null})",
       R"({"status":"not_completed","targetVersion":" 0.6.4","mode":"update","logPath":null})"},
      {R"(["0.6.4","update",5,null])",
       R"({"status":"completed","targetVersion":"0.6.4","mode":"update","logPath":null})"},
      {R"({"targetVersion":"0.6.4","mode":"update","scheduledAt":1,"logPath":null,"extra":true})",
       R"({"status":"completed","targetVersion":"0.6.4","mode":"update","logPath":null})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testing::write_bytes(record(), c.file);
    EXPECT_EQ(to_compact_json(updater_get_boot_status("0.6.4")), c.answer);
    EXPECT_FALSE(fs::exists(record()));
    EXPECT_EQ(to_compact_json(updater_get_boot_status("0.6.4")), none);
  }
}

TEST_F(BootStatusTest, AnInvalidRecordIsNoneAndStays) {
  const char* files[] = {
      "{not json",
      R"({"targetVersion":"0.6.4","mode":"update"})",
      R"({"targetVersion":"0.6.4","mode":"update","scheduledAt":1.5})",
      R"({"targetVersion":"0.6.4","mode":"update","scheduledAt":1} x)",
      R"({"targetVersion":6,"mode":"update","scheduledAt":1})",
      "\xEF\xBB\xBF{\"targetVersion\":\"0.6.4\",\"mode\":\"update\",\"scheduledAt\":1}",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    testing::write_bytes(record(), file);
    EXPECT_EQ(to_compact_json(updater_get_boot_status("0.6.4")),
              R"({"status":"none","targetVersion":null,"mode":null,"logPath":null})");
    EXPECT_EQ(testing::read_bytes(record()), file);
  }
}

TEST_F(BootStatusTest, TheRecordIsPrettyJsonWithEveryKeyAndNoFinalNewline) {
  records::DesktopUpdaterPendingStatusFile r{"0.7.0", "update", 1700000000123, std::nullopt};
  write_pending_update_status(r);
  EXPECT_EQ(testing::read_bytes(core::pending_update_path()),
            "{\n  \"targetVersion\": \"0.7.0\",\n  \"mode\": \"update\",\n  \"scheduledAt\": 1700000000123,\n"
            "  \"logPath\": null\n}");
  EXPECT_EQ(read_pending_update_status(), r);
  clear_pending_update_status();
  clear_pending_update_status();  // nothing to delete: ignored
  EXPECT_FALSE(read_pending_update_status().has_value());
}

}  // namespace
}  // namespace velkor::updater
