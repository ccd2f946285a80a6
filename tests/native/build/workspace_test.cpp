// Workspace operations: folder names, the wrapper files, the command lines, the log, the jar choice, output
// paths and the save dialog.

#include "build/workspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "base/path_text.h"
#include "build/save_dialog.h"
#include "platform/system_error.h"
#include "platform/system_folder.h"
#include "support/failure_text.h"
#include "support/fake_app.h"
#include "support/skip.h"
#include "support/temp_folder.h"

namespace velkor::build {
namespace {

namespace fs = std::filesystem;

TEST(Workspace, FolderNamesStayOnePlainFolder) {
  struct Case {
    const char* modid;
    const char* safe;
  };
  const Case cases[] = {{"  ", "mod"},       {"meu mod/x", "meu_mod_x"}, {" ok-1_2.3 ", "ok-1_2.3"},
                        {"a:b\\c", "a_b_c"}, {"ação", "a__o"},           {"..", ".."}};
  for (const Case& c : cases) EXPECT_EQ(safe_modid(c.modid), c.safe) << c.modid;
  EXPECT_EQ(workspace_folder_name("local-build", "  ", "u"), "local-build-mod-u");
  EXPECT_EQ(workspace_folder_name("local-test-client", "meu mod/x", "u"), "local-test-client-meu_mod_x-u");
}

TEST(Workspace, WrapperFilesAreAddedOnlyWhereTheModHasNone) {
  testing::TempFolder dir;
  testing::write_bytes(dir / "gradlew.bat", "mine");
  testing::write_bytes(dir / "gradle/wrapper/gradle-wrapper.properties", "distributionUrl=mine\n");
  write_gradle_wrapper_files(dir.path());
  EXPECT_EQ(testing::read_bytes(dir / "gradlew.bat"), "mine");
  EXPECT_EQ(testing::read_bytes(dir / "gradle/wrapper/gradle-wrapper.properties"), "distributionUrl=mine\n");
  EXPECT_EQ(testing::read_bytes(dir / "gradlew"), testing::read_bytes(fs::path(TEMPLATE_GRADLE_DIR) / "gradlew"));
#ifndef _WIN32  // Windows has no execute bit
  EXPECT_NE(fs::status(dir / "gradlew").permissions() & fs::perms::owner_exec, fs::perms::none);
#endif

  // The page's scaffold writes the same text (tests/fixtures/gradle-wrapper.properties holds it for both).
  EXPECT_EQ(kGradleWrapperProperties, testing::read_bytes(WRAPPER_PROPERTIES_FIXTURE));
  testing::TempFolder fresh;
  write_gradle_wrapper_files(fresh.path());
  EXPECT_EQ(testing::read_bytes(fresh / "gradle/wrapper/gradle-wrapper.properties"),
            "distributionBase=GRADLE_USER_HOME\ndistributionPath=wrapper/dists\n"
            "distributionUrl=https\\://services.gradle.org/distributions/gradle-9.2.1-bin.zip\nnetworkTimeout=10000\n"
            "validateDistributionUrl=true\nzipStoreBase=GRADLE_USER_HOME\nzipStorePath=wrapper/dists\n");
}

TEST(Workspace, ModFilesAreWrittenInPlaceWithTheProjectsRules) {
  testing::TempFolder dir;
  write_workspace_files(dir.path(), {{"build.gradle", "plugins {}"},
                                     {"./src/A.java", "class A {}"},
                                     {"gradlew", "#!/bin/sh\necho hi\n"},
                                     {"art/a.png", "data:image/png;base64,iVBORw0KGgo="},
                                     {"notes.txt", "data:text/plain;base64,QQ=="},
                                     {"src\\A.java", "class B {}"}});
  EXPECT_EQ(testing::read_bytes(dir / "build.gradle"), "plugins {}");
  EXPECT_EQ(testing::read_bytes(dir / "src/A.java"), "class B {}") << "a file named twice is its later content";
  EXPECT_EQ(testing::read_bytes(dir / "art/a.png"), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(testing::read_bytes(dir / "notes.txt"), "A");
#ifndef _WIN32
  EXPECT_NE(fs::status(dir / "gradlew").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(fs::status(dir / "build.gradle").permissions() & fs::perms::owner_exec, fs::perms::none);
#endif
  // Written in place: nothing staged beside the files.
  std::vector<std::string> top;
  for (const auto& entry : fs::directory_iterator(dir.path())) top.push_back(entry.path().filename().string());
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"art", "build.gradle", "gradlew", "notes.txt", "src"}));

  struct Case {
    std::vector<records::ModFilePayload> files;
    std::string failure;
  };
  const Case cases[] = {
      {{{"a", "x"}, {"a/b", "y"}}, platform::system_error_text(ENOTDIR)},
      {{{"a/b", "y"}, {"a", "x"}}, platform::system_error_text(EISDIR)},
      {{{"a.png", "not base64!"}}, "Falha ao decodificar binário Base64 em a.png: Invalid symbol 32, offset 3."},
  };
  for (const Case& c : cases) {
    testing::TempFolder fresh;
    EXPECT_EQ(testing::failure_text([&] { write_workspace_files(fresh.path(), c.files); }), c.failure);
  }
}

TEST(Workspace, ModFilesNeverGoThroughALink) {
  VELKOR_SKIP_UNDER_WINE("Wine cannot create symbolic links");
  testing::TempFolder dir;
  testing::TempFolder outside;
  fs::create_directory_symlink(outside.path(), dir / "link");
  EXPECT_EQ(testing::failure_text([&] {
              write_workspace_files(dir.path(), {{"link/x.txt", "x"}});
            }),
            "Caminho inseguro detectado: link/x.txt");
  EXPECT_TRUE(fs::is_empty(outside.path()));
}

TEST(Workspace, ModFilesNeverReachTheMetadataOrRepositoryFolder) {
  for (const std::string planted : {".Velkor\\project.json", ".git/hooks/pre-commit", "./.GIT\\config"}) {
    testing::TempFolder dir;
    EXPECT_EQ(testing::failure_text([&] {
                write_workspace_files(dir.path(), {{"build.gradle", "x"}, {planted, "{}"}});
              }),
              "Path traversal detectado: " + planted);
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

TEST(Workspace, CommandLinesCarryNoPayload) {
  const GradleCommand posix = posix_gradle_command(build_task_arguments());
  EXPECT_EQ(posix.program, "/bin/sh");
  EXPECT_EQ(posix.args, (std::vector<std::string>{"gradlew", "build", "-x", "test", "--no-daemon", "--parallel",
                                                  "--build-cache", "--stacktrace"}));
  const WindowsCommand build = windows_gradle_command("C:\\Windows\\System32\\", build_task_arguments());
  EXPECT_EQ(build.program, "C:\\Windows\\System32\\cmd.exe");
  EXPECT_EQ(build.command_line(),
            "C:\\Windows\\System32\\cmd.exe /d /s /c gradlew.bat build -x test --no-daemon --parallel --build-cache "
            "--stacktrace");
  EXPECT_EQ(windows_gradle_command("D:\\Win Dir\\system32", run_client_task_arguments()).command_line(),
            "\"D:\\Win Dir\\system32\\cmd.exe\" /d /s /c gradlew.bat runClient --no-daemon --stacktrace "
            "--console=plain");

  // A run takes the route of its system.
  const platform::ProcessRequest request =
      gradle_request("/w", build_task_arguments(), "/java", "/gradle-home", std::chrono::milliseconds(1000));
#ifdef _WIN32
  EXPECT_EQ(request.program, *platform::windows_system_folder() / "cmd.exe");
  EXPECT_EQ(request.args, build.args);
#else
  EXPECT_EQ(request.program, posix.program);
  EXPECT_EQ(request.args, posix.args);
#endif
}

TEST(Workspace, GradleWritesUtf8WhateverTheConsole) {
  EXPECT_EQ(gradle_opts(""), std::string(kGradleUtf8Options));
  // The user's own options stay, before ours, so that the encoding is always the one read back.
  EXPECT_EQ(gradle_opts(" -Dhttps.proxyHost=p -Dfile.encoding=GBK "),
            "-Dhttps.proxyHost=p -Dfile.encoding=GBK " + std::string(kGradleUtf8Options));
  const platform::ProcessRequest request =
      gradle_request("/w", build_task_arguments(), "/java", "/gradle-home", std::chrono::milliseconds(1000));
  const auto opts = std::find_if(request.env_set.begin(), request.env_set.end(),
                                 [](const auto& entry) { return entry.first == "GRADLE_OPTS"; });
  ASSERT_NE(opts, request.env_set.end());
  EXPECT_TRUE(
      opts->second.ends_with("-Dstdout.encoding=UTF-8 -Dstderr.encoding=UTF-8 -Dsun.stdout.encoding=UTF-8 "
                             "-Dsun.stderr.encoding=UTF-8"));
}

TEST(Workspace, TheWindowsArgumentListRunsThroughCmd) {
  testing::TempFolder dir;
  platform::ProcessRequest request;
  request.working_dir = dir.path();
#ifdef _WIN32
  // The system's own cmd.exe, started as the build starts it, runs a gradlew.bat that echoes its arguments.
  testing::write_bytes(dir / "gradlew.bat", "@echo %* ran\r\n");
  const WindowsCommand command =
      windows_gradle_command(base::path_text(*platform::windows_system_folder()), build_task_arguments());
  request.program = base::text_path(command.program);
  request.args = command.args;
  const std::string expected = "build -x test --no-daemon --parallel --build-cache --stacktrace ran\r\n";
#else
  // A stand-in for cmd.exe that checks its first three arguments and runs the named script; the list it
  // receives is the Windows route's, element by element.
  testing::write_script(dir / "cmd",
                        "[ \"$1 $2 $3\" = '/d /s /c' ] || exit 90\nshift 3\nscript=$1\nshift\n"
                        "printf '%s|' \"$@\"\nexec sh \"./$script\"\n");
  testing::write_bytes(dir / "gradlew.bat", "echo ran\n");
  const WindowsCommand command = windows_gradle_command("C:\\Windows\\System32", build_task_arguments());
  request.program = dir / "cmd";
  request.args = command.args;
  const std::string expected = "build|-x|test|--no-daemon|--parallel|--build-cache|--stacktrace|ran\n";
#endif
  const platform::ProcessResult result = platform::run_process(request);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.stdout_text, expected);
}

TEST(Workspace, LogFileLayout) {
  EXPECT_EQ(gradle_log_text("out \n\n", "  err\t\r\n"), "===== STDOUT =====\nout\n\n===== STDERR =====\n  err\n");
  EXPECT_EQ(gradle_log_text("", ""), "===== STDOUT =====\n\n\n===== STDERR =====\n\n");
  testing::TempFolder dir;
  EXPECT_EQ(write_gradle_log(dir / "logs", "test-client-j", "a", "b"), dir / "logs" / "gradle-build-test-client-j.log");
  testing::write_bytes(dir / "file", "x");
  EXPECT_EQ(write_gradle_log(dir / "file" / "logs", "j", "a", "b"), std::nullopt);
}

TEST(Workspace, JarChoice) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::string chosen;
  };
  const Case cases[] = {
      {"the four-jar set",
       {"mymod-1.0.0-sources.jar", "mymod-1.0.0.jar", "mymod-1.0.0-javadoc.jar", "mymod-1.0.0-dev.jar"},
       "mymod-1.0.0.jar"},
      {"capitals kept", {"MyMod.JAR"}, "MyMod.JAR"},
      {"the shortest name", {"mymod-1.0.0.jar", "a.jar"}, "a.jar"},
      {"only sources and javadoc", {"x-sources.jar", "x-JAVADOC.jar", "x.zip"}, "<none>"},
  };
  for (const Case& c : cases) {
    testing::TempFolder dir;
    for (const std::string& file : c.files) testing::write_bytes(dir / file, "x");
    const std::string text = testing::failure_text([&] { EXPECT_EQ(choose_jar(dir.path()).file_name, c.chosen); });
    if (c.chosen == "<none>") {
      EXPECT_EQ(text, "Build concluído, mas nenhum .jar foi encontrado em build/libs.");
    }
  }
  // A folder Gradle never made is said in Portuguese on every system, with where the jar was looked for.
  testing::TempFolder empty;
  testing::write_bytes(empty / "file", "x");
  for (const fs::path& libs : {empty / "missing", empty / "file" / "libs"}) {
    EXPECT_EQ(
        testing::failure_text([&] { choose_jar(libs); }),
        "O build não gerou o .jar: o Gradle terminou sem erro, mas não criou a pasta " + base::path_text(libs) + ".");
  }
}

TEST(Workspace, JarChoiceFollowsLinks) {
  VELKOR_SKIP_UNDER_WINE("Wine cannot create symbolic links");
  testing::TempFolder dir;
  fs::create_directories(dir / "folder.jar");
  fs::create_symlink(dir / "folder.jar", dir / "link.jar");
  testing::write_bytes(dir / "target.bin", "x");
  fs::create_symlink(dir / "target.bin", dir / "followed.jar");
  EXPECT_EQ(choose_jar(dir.path()).file_name, "followed.jar");
}

TEST(Workspace, OutputPathExtension) {
  testing::TempFolder dir;
  fs::create_directories(dir / "pasta");
  struct Case {
    std::optional<std::string> output;
    fs::path expected;
  };
  const fs::path def = dir / "def";
  const Case cases[] = {
      {std::nullopt, def / "mod.jar"},
      {" ", def / "mod.jar"},
      {(dir / "pasta").string(), dir / "pasta" / "mod.jar"},
      {(dir / "meu").string(), dir / "meu.jar"},
      {(dir / "meu.zip").string(), dir / "meu.jar"},
      {(dir / "meu.JAR").string(), dir / "meu.JAR"},
      {(dir / "meu.").string(), dir / "meu.jar"},
      {(dir / ".jar").string(), dir / ".jar.jar"},
      {(dir / "nada" / "meu/").string(), dir / "nada" / "meu.jar"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_jar_output_path(c.output, def, "mod.jar"), c.expected) << c.output.value_or("<none>");
  }
}

TEST(SaveDialog, OptionsAndAnswers) {
  testing::TempFolder dir;
  testing::write_bytes(dir / "file", "x");
  testing::write_bytes(dir / "Downloads" / "keep", "x");
  const fs::path downloads = dir / "Downloads";
  struct Case {
    const char* suggested;
    std::optional<std::string> last;
    std::optional<fs::path> fallback;  // the Downloads folder
    std::optional<std::string> proposed;
    std::optional<fs::path> folder;
  };
  const Case cases[] = {
      {"meu-mod-1.0.0", " " + dir.path().string() + " ", downloads, "meu-mod-1.0.0.jar", dir.path()},
      {" Meu.JAR ", (dir / "missing").string(), std::nullopt, "Meu.JAR", std::nullopt},
      {"   ", (dir / "file").string(), std::nullopt, std::nullopt, std::nullopt},
      {"x", "  ", std::nullopt, "x.jar", std::nullopt},
      // No last folder the page knows of, or one that is gone: Downloads, never the working folder.
      {"x", std::nullopt, downloads, "x.jar", downloads},
      {"x", (dir / "missing").string(), downloads, "x.jar", downloads},
      {"x", std::nullopt, dir / "missing", "x.jar", std::nullopt},
  };
  for (const Case& c : cases) {
    const core::SaveDialogOptions options = jar_save_dialog_options({c.suggested, c.last}, c.fallback);
    EXPECT_EQ(options.title, "Salvar .jar do mod");
    EXPECT_EQ(options.filter_name, "Java Archive (.jar)");
    EXPECT_EQ(options.filter_extensions, std::vector<std::string>{"jar"});
    EXPECT_EQ(options.file_name, c.proposed) << c.suggested;
    EXPECT_EQ(options.folder, c.folder) << c.suggested;
  }

  testing::FakeApp app;
  auto& answers = app.scripted_dialogs().answers;
  const fs::path m = fs::path("/m");
  answers.push_back(core::DialogChoice{m / "meu", {}});
  answers.push_back(core::DialogChoice{m / "meu.zip", {}});
  answers.push_back(core::DialogChoice{m / "meu.Jar", {}});
  answers.push_back(std::nullopt);
  answers.push_back(core::DialogChoice{std::nullopt, "não é um arquivo local"});
  const records::BuildPickOutputPathPayload payload{"meu", std::nullopt};
  EXPECT_EQ(build_pick_output_path(app, payload), base::path_text(m / "meu.jar"));
  EXPECT_EQ(build_pick_output_path(app, payload), base::path_text(m / "meu.jar"));
  EXPECT_EQ(build_pick_output_path(app, payload), base::path_text(m / "meu.Jar"));
  EXPECT_EQ(build_pick_output_path(app, payload), std::nullopt);
  EXPECT_EQ(testing::failure_text([&] { build_pick_output_path(app, payload); }),
            "Falha ao resolver caminho de saída selecionado: não é um arquivo local");
}

}  // namespace
}  // namespace velkor::build
