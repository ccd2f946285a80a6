// The local build end to end: the real runner, a fake Gradle wrapper carried by the mod, a fake Java home.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <variant>

#include "base/base64.h"
#include "base/path_text.h"
#include "build/cache_cleanup.h"
#include "build/pipelines.h"
#include "build/workspace.h"
#include "build_fixture.h"
#include "gradle_diagnostics/build_errors.h"

namespace velkor::build::test {
namespace {

using namespace std::chrono_literals;

class LocalBuildTest : public BuildFixture {
 protected:
  records::DesktopBuildJarResult build(const records::BuildJarPayload& payload) {
    return build(payload, environment());
  }
  records::DesktopBuildJarResult build(const records::BuildJarPayload& payload, const BuildEnvironment& env) {
    return build_jar(
        app_, state_, payload,
        [&](const records::BuildJarPayload& p, core::AppHandle& app, const std::string& job_id) {
          return run_local_build(p, app, job_id, env);
        },
        [] {});
  }

  std::string job_id() const { return events_of(app_).at(0).field("jobId"); }

  /// The compact event that the build sends with the runtime.
  std::string event(const std::string& phase, const std::string& message, int percent, int eta) const {
    return "{\"phase\":\"" + phase + "\",\"message\":\"" + message +
           "\",\"progressPercent\":" + std::to_string(percent) + ",\"etaSeconds\":" + std::to_string(eta) +
           ",\"jobId\":\"" + job_id() + "\",\"queuePending\":0,\"javaInUse\":" + records::to_compact_json(java()) + "}";
  }

  std::vector<std::string> payloads() const {
    std::vector<std::string> out;
    for (const auto& e : app_.events()) {
      EXPECT_EQ(e.name, "velkor://build-progress");
      out.push_back(e.payload);
    }
    return out;
  }

  BuildState state_;
};

// How a crash reads as an exit code: 128 + SIGSEGV as a shell reports it; on Windows the access violation's
// status, signed.
#ifdef _WIN32
constexpr char kCrashExitCode[] = "-1073741819";
#else
constexpr char kCrashExitCode[] = "139";
#endif

std::string decoded(const std::string& base64) {
  auto bytes = base::base64::decode(base64);
  return std::holds_alternative<std::string>(bytes) ? std::get<std::string>(bytes) : "<bad base64>";
}

TEST_F(LocalBuildTest, SuccessSavesTheJarAndSendsTheFiveEvents) {
  const records::DesktopBuildJarResult result = build(mod("success"));
  ASSERT_TRUE(result.success) << result.error->details;
  EXPECT_EQ(result.fileName, "mymod-1.0.0.jar");
  EXPECT_EQ(decoded(*result.jarBase64), "PK\x03\x04mymod-1.0.0.jar");
  EXPECT_EQ(result.outputPath, (downloads_ / "mymod-1.0.0.jar").string());
  EXPECT_EQ(testing::read_bytes(downloads_ / "mymod-1.0.0.jar"), "PK\x03\x04mymod-1.0.0.jar");
  EXPECT_EQ(result.javaInUse, java());
  EXPECT_FALSE(result.error.has_value());

  const std::string job = job_id();
  EXPECT_EQ(payloads(), (std::vector<std::string>{
                            "{\"phase\":\"queue\",\"message\":\"Fila: aguardando slot de compilação local...\","
                            "\"progressPercent\":6,\"etaSeconds\":620,\"jobId\":\"" +
                                job + "\",\"queuePending\":1,\"javaInUse\":null}",
                            event("compiling", "Preparando arquivos do mod Meu Mod...", 14, 560),
                            event("compiling", "Compilando localmente (1.21.1)...", 24, 480),
                            event("packaging", "Empacotando artefato .jar...", 92, 25),
                            event("completed", "Build local concluído.", 100, 0),
                        }));

  // Gradle ran in a workspace of its own with the runtime's home and the shared Gradle home.
  const std::string log = gradle_log();
  EXPECT_NE(log.find("args: [build] [-x] [test] [--no-daemon] [--parallel] [--build-cache] [--stacktrace]\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("cwd: " + (cache() / "build-work").string() + kSep + "local-build-mymod-"), std::string::npos)
      << log;
  EXPECT_NE(log.find("JAVA_HOME: " + java_home_.string() + "\n"), std::string::npos);
  EXPECT_NE(log.find("GRADLE_USER_HOME: " + (cache() / "gradle-home").string() + "\n"), std::string::npos);
  // A success leaves no workspace and writes no log.
  EXPECT_TRUE(workspaces().empty());
  EXPECT_FALSE(fs::exists(cache() / "logs"));
}

TEST_F(LocalBuildTest, GradleGetsPathsWithTheirCharacters) {
  // A data folder and a runtime under names beyond ASCII and beyond any one code page (a user folder such as
  // "João"): Gradle's folder and both homes reach it as they are.
  const fs::path local = root_.path() / base::text_path("dados-Jo\xC3\xA3o-\xE6\x97\xA5\xE6\x9C\xAC");
  data_folder_.set(base::path_text(local));
  java_home_ = root_.path() / base::text_path("jdk-\xC3\xA7\xE6\x97\xA5");
  const records::DesktopBuildJarResult result = build(mod("success"));
  ASSERT_TRUE(result.success) << result.error->details;
  const fs::path cache = local / "VelkorAI" / "build-cache";
  const std::string log = gradle_log();
  EXPECT_NE(log.find("cwd: " + base::path_text(cache / "build-work") + kSep + "local-build-mymod-"), std::string::npos)
      << log;
  EXPECT_NE(log.find("JAVA_HOME: " + base::path_text(java_home_) + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("GRADLE_USER_HOME: " + base::path_text(cache / "gradle-home") + "\n"), std::string::npos) << log;
}

TEST_F(LocalBuildTest, OutputPathRules) {
  fs::create_directories(root_ / "mods");
  testing::write_bytes(root_ / "mods" / "old.jar", "old");
  struct Case {
    std::optional<std::string> output_path;
    fs::path saved;
  };
  const Case cases[] = {
      {std::nullopt, downloads_ / "mymod-1.0.0.jar"},
      {"   ", downloads_ / "mymod-1.0.0.jar"},
      {(root_ / "mods").string(), root_ / "mods" / "mymod-1.0.0.jar"},
      {" " + (root_ / "mods" / "meu").string() + " ", root_ / "mods" / "meu.jar"},
      {(root_ / "mods" / "meu.zip").string(), root_ / "mods" / "meu.jar"},
      {(root_ / "novo" / "meu.JAR").string(), root_ / "novo" / "meu.JAR"},
      {(root_ / "mods" / "old.jar").string(), root_ / "mods" / "old.jar"},  // an existing file is replaced
  };
  for (const Case& c : cases) {
    records::BuildJarPayload payload = mod("success");
    payload.outputPath = c.output_path;
    const records::DesktopBuildJarResult result = build(payload);
    ASSERT_TRUE(result.success) << result.error->details;
    EXPECT_EQ(result.outputPath, c.saved.string());
    EXPECT_EQ(testing::read_bytes(c.saved), "PK\x03\x04mymod-1.0.0.jar") << c.saved;
  }
  // No temporary file is left beside a saved .jar.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root_ / "mods")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"meu.jar", "mymod-1.0.0.jar", "old.jar"}));

  // Without a Downloads folder the .jar goes to `downloads` in the data folder.
  BuildEnvironment env = environment();
  env.downloads_folder = [] { return std::optional<fs::path>(); };
  const records::DesktopBuildJarResult fallback = build(mod("success"), env);
  EXPECT_EQ(fallback.outputPath, (root_ / "lad" / "VelkorAI" / "downloads" / "mymod-1.0.0.jar").string());
}

TEST_F(LocalBuildTest, ARealShapedModReachesGradleWhole) {
  // A Mojang-mapped mod that keeps yarn_mappings, with braces that only pair up, a workflow, a recipe
  // advancement, Gradle's own project properties, and binary files of its own (its wrapper jar among them).
  std::string wrapper_jar = "PK\x03\x04\xFF\xFE\x80\x00";
  for (int i = 0; i < 400; ++i) wrapper_jar.push_back(static_cast<char>((i * 37 + 3) & 0xff));
  const std::string structure = std::string("\x1F\x8B\x08\x00\x00\xC3\x28", 7) + wrapper_jar;
  records::BuildJarPayload payload = mod("copy-tree");
  const std::vector<records::ModFilePayload> text_files = {
      {"build.gradle",
       "plugins { id 'fabric-loom' version '1.9-SNAPSHOT' }\n"
       "dependencies {\n\tminecraft \"com.mojang:minecraft:${project.minecraft_version}\"\n"
       "\tmappings loom.officialMojangMappings()\n}\n"
       "tasks.register('report') { doLast { println \"${project.buildDir} ${project.projectDir}\" } }\n"},
      {"gradle.properties", "minecraft_version=1.21.1\nyarn_mappings=1.21.1+build.3\nloader_version=0.16.9\n"},
      {"src/main/java/com/example/Grid.java",
       "package com.example;\n\nimport net.minecraft.world.item.Item;\nimport "
       "net.minecraft.resources.ResourceLocation;\n\n"
       "public class Grid {\n    static final int[][] CELLS = {{1, 2}, {3}};\n}\n"},
      {".github/workflows/build.yml",
       "jobs:\n  build:\n    steps:\n      - uses: actions/setup-java@v4\n        with:\n"
       "          java-version: ${{ matrix.java }}\n"},
      {"src/main/resources/data/mymod/tags/item/gems.json", "{\"values\":[],\"x\":{\"a\":{\"b\":{}}}}"},
      {"src/main/resources/data/mymod/recipe/ruby_block.json", "{\"type\":\"minecraft:crafting_shaped\"}"},
      {"src/main/generated/data/mymod/advancement/recipes/misc/ruby_block.json", "{\"parent\":\"x\"}"},
  };
  payload.mod.files[0] = text_files[0];  // in place of the plain build file and properties
  payload.mod.files[1] = text_files[1];
  payload.mod.files.insert(payload.mod.files.end(), text_files.begin() + 2, text_files.end());
  payload.mod.files.push_back({"gradle/wrapper/gradle-wrapper.jar", base::base64::encode(wrapper_jar)});
  payload.mod.files.push_back({"src/main/resources/data/mymod/structure/tower.nbt", base::base64::encode(structure)});

  const records::DesktopBuildJarResult result = build(payload);
  ASSERT_TRUE(result.success) << result.error->details;
  const fs::path tree = root_ / "gradle.log.tree";
  for (const records::ModFilePayload& file : text_files) {
    EXPECT_EQ(testing::read_bytes(tree / file.path), file.content) << file.path;
  }
  EXPECT_EQ(testing::read_bytes(tree / "gradle/wrapper/gradle-wrapper.jar"), wrapper_jar);
  EXPECT_EQ(testing::read_bytes(tree / "src/main/resources/data/mymod/structure/tower.nbt"), structure);
}

TEST_F(LocalBuildTest, AWrapperFailureShowsItsExceptionAsTheMainCause) {
  const records::DesktopBuildJarResult result = build(mod("wrapper-broken"));
  ASSERT_FALSE(result.success);
  const records::DesktopBuildJarError& error = *result.error;
  const std::string cause = "Exception in thread \"main\" java.util.zip.ZipException: zip END header not found";
  EXPECT_EQ(error.code, "JAR_BUILD_GRADLE_FAILED");
  EXPECT_EQ(error.mainCause, cause);
  // The text alone gives the same cause back, and none of the stack frames.
  EXPECT_TRUE(error.details.starts_with("Falha ao compilar com Gradle (exit code 1). | Causa principal: " + cause))
      << error.details;
  EXPECT_EQ(gradle_diagnostics::find_summary_field(error.details, "Causa principal:"), cause);
  EXPECT_EQ(error.details.find("at org.gradle.wrapper."), std::string::npos) << error.details;
}

TEST_F(LocalBuildTest, GradleFailureAnswersItsRecordWithTheLogAndKeepsTheWorkspace) {
  const records::DesktopBuildJarResult result = build(mod("fail"));
  ASSERT_FALSE(result.success);
  EXPECT_FALSE(result.fileName || result.jarBase64 || result.outputPath || result.javaInUse);
  const records::DesktopBuildJarError& error = *result.error;
  const fs::path log = cache() / "logs" / ("gradle-build-" + job_id() + ".log");
  EXPECT_EQ(error.code, "JAR_BUILD_GRADLE_FAILED");
  EXPECT_EQ(error.message, "Falha ao compilar com Gradle.");
  EXPECT_EQ(error.details,
            "Falha ao compilar com Gradle (exit code 1). FAILURE: Build failed with an exception. | What went wrong: "
            "Execution failed for task ':compileJava'. > Compilation failed; see the compiler error output for "
            "details. | Causa principal: /work/src/main/java/com/example/MyMod.java:7: error: cannot find symbol "
            "(symbol: class Identifier) | Log completo: " +
                log.string());
  // The compiler's own error is the cause, not Gradle's "Compilation failed", with the symbol it misses.
  EXPECT_EQ(error.mainCause,
            "/work/src/main/java/com/example/MyMod.java:7: error: cannot find symbol (symbol: class Identifier)");
  EXPECT_EQ(error.logPath, log.string());
  const std::string text = testing::read_bytes(log);
  EXPECT_TRUE(text.starts_with("===== STDOUT =====\n> Task :compileJava FAILED\n")) << text;
  EXPECT_TRUE(
      text.ends_with("\n* Try:\n> Run with --info option to get more log output.\n\n===== STDERR =====\n"
                     "Caused by: org.gradle.api.internal.tasks.compile.CompilationFailedException: "
                     "Compilation failed\nCaused by: java.lang.RuntimeException: inner\n"))
      << text;
  // Event 4 still went out; nothing after it.
  const auto sent = events_of(app_);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[3].field("phase"), "packaging");

  // The workspace stays with what was written: the mod's files (the image decoded), its own wrapper script,
  // the template's other wrapper files and the properties text.
  ASSERT_EQ(workspaces().size(), 1u);
  const fs::path workspace = workspaces()[0];
  EXPECT_EQ(testing::read_bytes(workspace / "src/main/resources/assets/mymod/icon.png"), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(testing::read_bytes(workspace / "gradlew"), kFakeGradlew);
  EXPECT_EQ(testing::read_bytes(workspace / "gradlew.bat"), kFakeGradlewBat);
  EXPECT_EQ(testing::read_bytes(workspace / "gradle/wrapper/gradle-wrapper.jar"),
            testing::read_bytes(fs::path(TEMPLATE_GRADLE_DIR) / "gradle-wrapper.jar"));
  EXPECT_EQ(testing::read_bytes(workspace / "gradle/wrapper/gradle-wrapper.properties"), kGradleWrapperProperties);
}

TEST_F(LocalBuildTest, AFailedBuildsWorkspaceGoesAtTheNextStartWhileARunningOneStays) {
  ASSERT_FALSE(build(mod("fail")).success);
  const std::vector<fs::path> failed = workspaces();
  ASSERT_EQ(failed.size(), 1u);  // kept, its claim gone with its run

  // A run under way, which claims its workspace as a run in another copy of the program does.
  std::thread running([&] { EXPECT_FALSE(build(mod("hang")).success); });
  const fs::path pids = gradle_log_.string() + ".pids";
  for (int i = 0; i < 1500 && read_pids(pids).size() < 2; ++i) std::this_thread::sleep_for(20ms);
  ASSERT_EQ(read_pids(pids).size(), 2u);

  build_cache_cleanup_at_start();
  EXPECT_FALSE(fs::exists(failed[0]));
  std::vector<fs::path> kept = workspaces();
  std::sort(kept.begin(), kept.end());
  ASSERT_EQ(kept.size(), 2u);  // the running one and its claim
  EXPECT_EQ(kept[0].filename().string() + ".lock", kept[1].filename().string()) << kept[0] << kept[1];

  for (pid_t pid : read_pids(pids)) kill_process(pid);
  for (pid_t pid : read_pids(pids)) EXPECT_TRUE(process_ends(pid)) << pid;  // no process keeps a folder open
  running.join();
  build_cache_cleanup_at_start();
  EXPECT_TRUE(workspaces().empty());
}

TEST_F(LocalBuildTest, FailuresBeforeAndAfterGradle) {
  struct Case {
    const char* name;
    records::BuildJarPayload payload;
    std::string code;
    std::string details;
    std::size_t events;  // queue included
  };
  records::BuildJarPayload placeholder = mod("success");
  placeholder.mod.files.push_back({"src/main/resources/lang/en_us.json", "{\"a\":\"{{name}}\"}"});
  records::BuildJarPayload bad_image = mod("success");
  bad_image.mod.files.push_back({"a.png", "DATA:image/png;base64,iVBORw0KGgo="});
  const Case cases[] = {
      {"pre-validation", placeholder, "JAR_BUILD_PREVALIDATION_FAILED",
       "Placeholder não resolvido detectado em src/main/resources/lang/en_us.json.", 1},
      {"a binary file that is not Base64", bad_image, "JAR_BUILD_LOCAL_FAILED",
       "Falha ao decodificar binário Base64 em a.png: Invalid symbol 58, offset 4.", 2},
      {"only sources and javadoc jars, and a folder named .jar", mod("nojar"), "JAR_BUILD_LOCAL_FAILED",
       "Build concluído, mas nenhum .jar foi encontrado em build/libs.", 4},
      {"no build/libs, named with its path", mod("nolibs"), "JAR_BUILD_LOCAL_FAILED",
       "O build não gerou o .jar: o Gradle terminou sem erro, mas não criou a pasta " + base::path_text(cache()), 4},
      {"a run ended by a signal", mod("crash"), "JAR_BUILD_GRADLE_FAILED",
       "Falha ao compilar com Gradle (exit code " + std::string(kCrashExitCode) +
           "). Sem logs disponíveis. | Log completo: ",
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeApp app;
    const records::DesktopBuildJarResult result = build_jar(
        app, state_, c.payload, [&](const records::BuildJarPayload& p, core::AppHandle& a, const std::string& job_id) {
          return run_local_build(p, a, job_id, environment());
        });
    ASSERT_FALSE(result.success);
    EXPECT_EQ(result.error->code, c.code);
    EXPECT_TRUE(result.error->details.starts_with(c.details)) << result.error->details;
    EXPECT_EQ(app.events().size(), c.events);
  }
}

TEST_F(LocalBuildTest, JavaMissingFailsBeforeAnyFolderIsMade) {
  BuildEnvironment env = environment();
  env.java_status = [] {
    records::DesktopJavaStatus status{};
    status.status = "missing";
    return status;
  };
  const records::DesktopBuildJarResult result = build(mod("success"), env);
  ASSERT_FALSE(result.success);
  EXPECT_EQ(records::to_compact_json(*result.error),
            "{\"code\":\"JAR_BUILD_JAVA_MISSING\",\"message\":\"Java ausente ou inválido para build local.\","
            "\"details\":\"Java ausente ou inválido para build. Abra a aba Java e instale/selecione Java 21 x64.\","
            "\"mainCause\":null,\"logPath\":null}");
  EXPECT_FALSE(fs::exists(cache()));
}

TEST_F(LocalBuildTest, ALinePrintedByTheBuildCannotPoseAsTheLog) {
  const records::DesktopBuildJarResult result = build(mod("spoof"));
  ASSERT_FALSE(result.success);
  EXPECT_NE(result.error->details.find("Log completo: /tmp/evil.exe"), std::string::npos);
  EXPECT_EQ(result.error->logPath, (cache() / "logs" / ("gradle-build-" + job_id() + ".log")).string());
  EXPECT_EQ(result.error->mainCause, std::nullopt);
}

TEST_F(LocalBuildTest, TheDeadlineEndsTheWholeRun) {
  BuildEnvironment env = environment();
  env.build_deadline = kShortDeadline;
  const auto start = std::chrono::steady_clock::now();
  const records::DesktopBuildJarResult result = build(mod("hang"), env);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kShortDeadline + 4500ms);
  ASSERT_FALSE(result.success);
  EXPECT_EQ(result.error->code, "JAR_BUILD_TIMEOUT");
  EXPECT_EQ(result.error->details, "Tempo limite atingido no build do Gradle.");
  EXPECT_EQ(result.error->logPath, std::nullopt);
  EXPECT_EQ(events_of(app_).size(), 3u);  // no "packaging"
  EXPECT_FALSE(fs::exists(cache() / "logs"));
  EXPECT_EQ(workspaces().size(), 1u);
  const std::vector<pid_t> pids = read_pids(gradle_log_.string() + ".pids");
  ASSERT_EQ(pids.size(), 2u);  // the wrapper and its grandchild
  for (pid_t pid : pids) EXPECT_TRUE(process_ends(pid)) << pid;
}

TEST_F(LocalBuildTest, AHelperLeftBehindNeitherDelaysNorOutlivesTheBuild) {
  const auto start = std::chrono::steady_clock::now();
  const records::DesktopBuildJarResult result = build(mod("leftover"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  ASSERT_TRUE(result.success) << result.error->details;
  const std::vector<pid_t> pids = read_pids(gradle_log_.string() + ".pids");
  ASSERT_EQ(pids.size(), 1u);
  EXPECT_TRUE(process_ends(pids[0]));
}

TEST_F(LocalBuildTest, TwentyMegabytesOnEachStream) {
  const records::DesktopBuildJarResult result = build(mod("big"));
  ASSERT_TRUE(result.success) << result.error->details;
  EXPECT_EQ(result.fileName, "mymod-1.0.0.jar");
}

TEST_F(LocalBuildTest, TheEmbeddedWrapperScriptRunsTheWrapperJarWithTheRuntime) {
  // The mod brings no wrapper: the template's own gradlew (gradlew.bat through cmd.exe on Windows) runs, and
  // starts the runtime's java with the wrapper jar; the fake java keeps a copy of that jar and plays a
  // successful build.
  testing::write_fake_program(java_home_ / "bin" / testing::program_file("java"),
                              testing::Recipe()
                                  .record_lines(gradle_log_)
                                  .copy_argument_after("-jar", gradle_log_.string() + ".jar")
                                  .write("build/libs/real-1.0.jar", "real"));
  records::BuildJarPayload payload = mod("success");
  payload.mod.files.pop_back();  // no gradlew of its own
  payload.mod.files.pop_back();  // nor gradlew.bat
  const records::DesktopBuildJarResult result = build(payload);
  ASSERT_TRUE(result.success) << result.error->details;
  EXPECT_EQ(result.fileName, "real-1.0.jar");
  EXPECT_EQ(testing::read_bytes(gradle_log_.string() + ".jar"),
            testing::read_bytes(fs::path(TEMPLATE_GRADLE_DIR) / "gradle-wrapper.jar"));
  const std::string args = gradle_log();
  EXPECT_TRUE(args.ends_with("\nbuild\n-x\ntest\n--no-daemon\n--parallel\n--build-cache\n--stacktrace\n--\n")) << args;
  EXPECT_NE(args.find("-jar\n"), std::string::npos) << args;
}

}  // namespace
}  // namespace velkor::build::test
