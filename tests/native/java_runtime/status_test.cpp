// The examination of runtimes, the candidate order, the selection file and `java_select`, on both routes:
// Linux (PATH and JVM folders) and Windows (run against recording stand-ins of where, signtool and
// PowerShell).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/path_text.h"
#include "java_fixture.h"
#include "java_runtime/java_status.h"
#include "records/codec.h"
#include "records/java_records.h"
#include "support/failure_text.h"

namespace velkor::java_runtime {
namespace {

namespace fs = std::filesystem;
using testing::kJavaProgram;
using testing::read_bytes;
using testing::Recipe;
using testing::set_recipe;
using testing::write_bytes;
using testing::write_fake_java;
using testing::write_fake_program;

class JavaStatusTest : public testing::JavaFixture {
 protected:
  /// The Linux route with an empty PATH and the given JVM folders.
  std::unique_ptr<JavaHost> linux_host(std::vector<fs::path> jvm_dirs = {}, ExamLimits limits = {}) {
    return make_linux_host(std::move(jvm_dirs), limits);
  }
  std::string status_json(const JavaHost& host) { return records::to_compact_json(resolve_java_status(host)); }
};

// The system's words when a folder is started as a program: the Linux C library's; Windows (and Wine, in
// words of its own) gives its own, so there only the part before it is compared.
#ifdef _WIN32
constexpr char kFolderStarted[] = "Falha ao executar java -version: ";
#else
constexpr char kFolderStarted[] = "Falha ao executar java -version: Permission denied";
#endif

/// Whether `message` is `expected`, or on Windows starts with it and goes on.
bool is_message(const std::optional<std::string>& message, const std::string& expected) {
  if (!message) return false;
#ifdef _WIN32
  if (expected.ends_with(": ")) return message->starts_with(expected) && message->size() > expected.size();
#endif
  return *message == expected;
}

TEST_F(JavaStatusTest, ExaminationRecords) {
  auto host = route_host();
  const fs::path jdk = temp_ / "jdk-21" / "bin" / kJavaProgram;
  write_fake_java(jdk);
  const auto valid = validate_java_executable(jdk, "manual", *host);
  EXPECT_EQ(records::to_compact_json(valid), R"({"source":"manual","path":")" + testing::json_path(jdk) +
                                                 R"(","javaHome":")" + testing::json_path(temp_ / "jdk-21") +
                                                 R"(","version":"21.0.5","major":21,"arch":"amd64","signature":")" +
                                                 testing::kPassingSignature +
                                                 R"(","valid":true,"message":"Java validado."})");

  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* version;
    const char* arch;
    const char* message;
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, "desconhecida", "desconhecida", "Executável java.exe não encontrado."},
      {"a folder", [](const fs::path& p) { fs::create_directories(p); }, "desconhecida", "desconhecida",
       kFolderStarted},
#ifndef _WIN32
      {"not executable", [](const fs::path& p) { write_bytes(p, "#!/bin/sh\n"); }, "desconhecida", "desconhecida",
       "Falha ao executar java -version: Permission denied"},
#endif
      {"exit code 1", [](const fs::path& p) { write_fake_java(p, "21.0.5", "amd64", 1); }, "21.0.5", "amd64",
       "Java validado."},
      {"java 8", [](const fs::path& p) { write_fake_java(p, "1.8.0_392", "amd64"); }, "1.8.0_392", "amd64",
       "versão 1.8.0_392 (major 8) incompatível, esperado Java 21"},
      {"32-bit", [](const fs::path& p) { write_fake_java(p, "21.0.5", "x86"); }, "21.0.5", "x86",
       "arquitetura x86 incompatível, esperado x64"},
      {"both", [](const fs::path& p) { write_fake_java(p, "17.0.2", "aarch64"); }, "17.0.2", "aarch64",
       "versão 17.0.2 (major 17) incompatível, esperado Java 21; arquitetura aarch64 incompatível, esperado x64"},
      {"silent", [](const fs::path& p) { write_fake_program(p, Recipe().exit(0)); }, "desconhecida", "desconhecida",
       "versão desconhecida (major 0) incompatível, esperado Java 21; arquitetura desconhecida incompatível, "
       "esperado x64"},
  };
  for (const Case& c : cases) {
    const fs::path exe = temp_ / c.name / "bin" / kJavaProgram;
    fs::create_directories(exe.parent_path());
    c.make(exe);
    const auto record = validate_java_executable(exe, "system", *host);
    EXPECT_EQ(record.version, c.version) << c.name;
    EXPECT_EQ(record.arch, c.arch) << c.name;
    EXPECT_TRUE(is_message(record.message, c.message)) << c.name << ": " << record.message.value_or("");
    EXPECT_EQ(record.valid, std::string(c.message) == "Java validado.") << c.name;
  }
}

// Debian's name of this machine's architecture (its Java homes carry it) and the os.arch its Java reports.
#if defined(__x86_64__)
constexpr std::string_view kDebianArch = "amd64";
constexpr std::string_view kDebianJavaArch = "amd64";
#elif defined(__aarch64__)
constexpr std::string_view kDebianArch = "arm64";
constexpr std::string_view kDebianJavaArch = "aarch64";
#else
#error "Debian's architecture name of this machine is not known here"
#endif

TEST_F(JavaStatusTest, DebiansJava17IsExaminedForReal) {
  VELKOR_SKIP_ON_WINDOWS("Debian's OpenJDK 17 is a Linux program");
  const fs::path home = "/usr/lib/jvm/java-17-openjdk-" + std::string(kDebianArch);
  ASSERT_TRUE(fs::exists(home / "bin" / "java")) << "openjdk-17-jre-headless is installed by scripts/bootstrap";
  const auto record = validate_java_executable(home / "bin" / "java", "system", *linux_host());
  EXPECT_EQ(record.major, 17);
  EXPECT_EQ(record.arch, kDebianJavaArch);
  EXPECT_EQ(record.javaHome, home.string());
  // Only an x64 runtime builds, so on a 64-bit Arm machine its architecture is refused as well.
  std::string expected = "versão " + record.version + " (major 17) incompatível, esperado Java 21";
  if (kDebianJavaArch != "amd64")
    expected += "; arquitetura " + std::string(kDebianJavaArch) + " incompatível, esperado x64";
  EXPECT_EQ(record.message, expected);
}

TEST_F(JavaStatusTest, AHangingJavaIsEndedAtItsLimit) {
  const fs::path exe = temp_ / "hang" / "bin" / kJavaProgram;
  write_fake_program(exe, Recipe().sleep_ms(30'000));
  const auto started = std::chrono::steady_clock::now();
  const auto record =
      validate_java_executable(exe, "manual", *route_host({}, {.java = std::chrono::milliseconds(300)}));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(record.message, "Falha ao executar java -version: o processo não terminou em 300 ms e foi encerrado");
  EXPECT_FALSE(record.valid);
}

TEST_F(JavaStatusTest, NothingFoundIsMissing) {
  EXPECT_EQ(status_json(*route_host({temp_ / "no-jvm"})),
            R"({"status":"missing","message":"Java ausente. Baixe Java 21 oficial ou selecione uma instalação )"
            R"(existente.","managedRuntimeDir":")" +
                testing::json_path(runtime() / "java") + R"(","buildCacheDir":")" +
                testing::json_path(data() / "build-cache") + R"(","selectedPath":null,"inUse":null,"detected":[]})");
}

TEST_F(JavaStatusTest, CandidateOrderAndTheRuntimeInUse) {
  const fs::path jvm = temp_ / "jvm";
  const fs::path managed = runtime() / "java" / "bin" / kJavaProgram;
  const fs::path selected = temp_ / "chosen" / "bin" / kJavaProgram;
  const fs::path system = jvm / "temurin-21" / "bin" / kJavaProgram;
#ifdef _WIN32
  // The system's runtimes are what `where java` lists.
  write_fake_program(tools_ / "where.exe",
                     Recipe().if_first_argument("signtool").exit(1).out(system.string() + "\r\n").exit(0));
#endif
  auto sources = [](const records::DesktopJavaStatus& s) {
    std::string out;
    for (const auto& r : s.detected) out += r.source + (r.valid ? "+ " : "- ");
    return out;
  };

  // A selection whose program was deleted: one manual not-found record, nothing valid.
  write_java_selection(selected);
  auto status = resolve_java_status(*route_host({jvm}));
  EXPECT_EQ(status.status, "invalid");
  EXPECT_EQ(status.message,
            "Java detectado, mas inválido para build (" + selected.string() + "): Executável java.exe não encontrado.");
  ASSERT_EQ(status.detected.size(), 1u);
  EXPECT_EQ(status.detected[0].message, "Executável java.exe não encontrado.");
  EXPECT_EQ(status.detected[0].signature, "invalid");
  EXPECT_EQ(status.selectedPath, selected.string());

  // A valid system runtime and an invalid selection: both listed, the system one in use.
  write_fake_java(system);
  write_fake_java(selected, "17.0.1");
  status = resolve_java_status(*route_host({jvm}));
  EXPECT_EQ(sources(status), "manual- system+ ");
  EXPECT_EQ(status.status, "ready");
  EXPECT_EQ(status.inUse->path, system.string());

  // Valid selection and valid managed runtime at different paths: the selection wins.
  write_fake_java(selected);
  write_fake_java(managed);
  status = resolve_java_status(*route_host({jvm}));
  EXPECT_EQ(sources(status), "manual+ managed+ system+ ");
  EXPECT_EQ(status.inUse->source, "manual");
  EXPECT_EQ(status.inUse, status.detected[0]);

  // A selection naming the managed program (as a download writes it): examined once, as manual.
  write_java_selection(managed_java_executable(*route_host()));
  status = resolve_java_status(*route_host({jvm}));
  EXPECT_EQ(sources(status), "manual+ system+ ");
  EXPECT_EQ(status.inUse->path, managed.string());
}

TEST_F(JavaStatusTest, LinuxSystemRuntimesFromPathAndJvmFolders) {
  VELKOR_SKIP_ON_WINDOWS("the Linux route: JVM folders and a symbolic link on PATH");
  const fs::path jvm = temp_ / "jvm";
  write_fake_java(jvm / "b-jdk" / "bin" / "java");
  write_fake_java(jvm / "a-jdk" / "bin" / "java", "17.0.3");
  fs::create_directories(jvm / "no-bin");
  // PATH holds a link to one of them (like /usr/bin/java) and a folder without java.
  fs::create_directories(temp_ / "usr-bin");
  fs::create_symlink(jvm / "b-jdk" / "bin" / "java", temp_ / "usr-bin" / "java");
  path_.set((temp_ / "nothing").string() + "::" + (temp_ / "usr-bin").string());
  const auto status = resolve_java_status(*linux_host({jvm}));
  ASSERT_EQ(status.detected.size(), 2u);
  // The PATH entry first, its link resolved (so its Java home is right and it is not listed twice).
  EXPECT_EQ(status.detected[0].path, (jvm / "b-jdk" / "bin" / "java").string());
  EXPECT_EQ(status.detected[0].javaHome, (jvm / "b-jdk").string());
  EXPECT_EQ(status.detected[1].path, (jvm / "a-jdk" / "bin" / "java").string());
  EXPECT_EQ(status.inUse->path, status.detected[0].path);
}

TEST_F(JavaStatusTest, SelectionFileReading) {
  const fs::path file = runtime() / "java-selection.json";
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {R"({"selected_path":"/x/java","other":"y"})", "/x/java"},
      {R"({"selected_path":"/x/java","n":1})", std::nullopt},
      {R"({"selected_path":"a"}{"selected_path":"b"})", std::nullopt},
      {R"({"selected_path":"a"} x)", std::nullopt},
      {"\xEF\xBB\xBF{\"selected_path\":\"a\"}", std::nullopt},
      {R"({"selected_path":"a","selected_path":"b"})", "b"},
      {R"({"other":"a"})", std::nullopt},
      {R"(["a"])", std::nullopt},
      {"  {\"selected_path\":\" /x/java \"}\n ", " /x/java "},
  };
  for (const auto& [text, expected] : cases) {
    write_bytes(file, text);
    EXPECT_EQ(read_java_selection(), expected) << text;
  }
  fs::remove(file);
  EXPECT_EQ(read_java_selection(), std::nullopt);
}

TEST_F(JavaStatusTest, SelectingARuntime) {
  const fs::path home = temp_ / "jdk 21";
  write_fake_java(home / "bin" / kJavaProgram);
  // A Java home folder with blanks around it: the program inside is stored, as pretty JSON without a final
  // line break.
  const auto status = java_select("  " + home.string() + " ", *route_host());
  const std::string file = read_bytes(runtime() / "java-selection.json");
  EXPECT_EQ(file, "{\n  \"selected_path\": \"" + testing::json_path(home / "bin" / kJavaProgram) + "\"\n}");
  EXPECT_EQ(status.status, "ready");
  EXPECT_EQ(status.selectedPath, (home / "bin" / kJavaProgram).string());
  EXPECT_EQ(status.inUse->source, "manual");

  // An unusable runtime fails with the examination's message and keeps the previous selection.
  write_fake_java(temp_ / "old" / "bin" / kJavaProgram, "11.0.2");
  EXPECT_EQ(testing::failure_text([&] { java_select((temp_ / "old").string(), *route_host()); }),
            "versão 11.0.2 (major 11) incompatível, esperado Java 21");
  EXPECT_EQ(testing::failure_text([&] { java_select((temp_ / "none").string(), *route_host()); }),
            "Executável java.exe não encontrado.");
  EXPECT_EQ(read_bytes(runtime() / "java-selection.json"), file);

  // A selection file that cannot be written fails with the system's text.
  fs::remove_all(runtime());
  write_bytes(runtime(), "a file where the folder should be");
  EXPECT_EQ(testing::failure_text([&] { java_select(home.string(), *route_host()); }), "Not a directory");
}

// The Windows route, against fakes of where, signtool and PowerShell that record their arguments (the
// program's name, one argument a line, then "--").
class WindowsRouteTest : public JavaStatusTest {
 protected:
  void SetUp() override {
    path_.set(bin_.string());
    // `where`: for signtool, exits with the code in `signtool.where` (1 when there is none); for java, answers
    // `where.out`, or exits 1 without it.
    write_fake_program(bin_ / testing::program_file("where"), Recipe()
                                                                  .record_lines(calls_log())
                                                                  .if_first_argument("signtool")
                                                                  .exit_from(temp_ / "signtool.where", 1)
                                                                  .cat(temp_ / "where.out"));
    write_fake_program(bin_ / testing::program_file("signtool"),
                       Recipe().record_lines(calls_log()).exit_from(temp_ / "signtool.exit", 0));
    write_fake_program(bin_ / testing::program_file("powershell"),
                       Recipe().record_lines(calls_log()).cat(temp_ / "powershell.out"));
    write_bytes(temp_ / "powershell.out", "Valid\r\n");
  }
  fs::path calls_log() const { return temp_ / "calls.log"; }
  std::string calls() {
    std::string log = read_bytes(calls_log());
    fs::remove(calls_log());
    return log;
  }
  std::unique_ptr<JavaHost> host() { return make_windows_host({"where", "signtool", "powershell"}); }

  fs::path bin_ = temp_ / "fake-bin";
};

TEST_F(WindowsRouteTest, WhereListsTheSystemRuntimes) {
  const fs::path a = temp_ / "A" / "bin" / "java.exe";
  const fs::path folder = temp_ / "B";
  write_fake_java(a);
  fs::create_directories(folder);
  write_java_selection(a);
  // The selection spelled identically, then with another letter case (another text: examined again; on a
  // file system that tells letter case apart, missing), a CRLF line, blank lines, a path that does not exist
  // and a folder.
  std::string upper = a.string();
  upper[upper.size() - 8] = 'J';
  write_bytes(temp_ / "where.out", a.string() + "\r\n\r\n  \n" + upper + "\n" + (temp_ / "gone.exe").string() + "\n" +
                                       folder.string() + "\r\n");
  write_bytes(temp_ / "signtool.where", "1");
  const auto status = resolve_java_status(*host());
  auto signature_calls = [](const std::string& exe) {
    return "where\nsigntool\n--\npowershell\n-NoProfile\n-Command\n(Get-AuthenticodeSignature -LiteralPath '" + exe +
           "').Status\n--\n";
  };
  // The manual runtime's signature through where signtool, then PowerShell; then `where java` once, then the
  // signature of each system runtime that ran.
  std::string expected_calls = signature_calls(a.string()) + "where\njava\n--\n";
#ifdef _WIN32
  ASSERT_EQ(status.detected.size(), 3u);
  EXPECT_EQ(status.detected[1].path, upper);
  EXPECT_EQ(status.detected[1].message, "Java validado.");
  expected_calls += signature_calls(upper);
#else
  ASSERT_EQ(status.detected.size(), 2u);
#endif
  EXPECT_EQ(status.detected.front().source, "manual");
  EXPECT_EQ(status.detected.back().source, "system");
  EXPECT_EQ(status.detected.back().path, folder.string());
  EXPECT_TRUE(is_message(status.detected.back().message, kFolderStarted))
      << status.detected.back().message.value_or("");
  EXPECT_EQ(calls(), expected_calls);
  EXPECT_EQ(status.inUse->path, a.string());
  EXPECT_EQ(status.inUse->signature, "valid");
}

TEST_F(WindowsRouteTest, SignatureChecks) {
  const fs::path exe = temp_.path() / base::text_path("O'Neil \xE2\x80\x99s") / "bin" / "java.exe";
  write_fake_java(exe);
  struct Case {
    const char* where_exit;  // where signtool
    const char* signtool_exit;
    const char* powershell;  // its output; nullptr: not startable
    const char* signature;
    const char* calls;
  };
  const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
  const std::string ps = "powershell\n-NoProfile\n-Command\n(Get-AuthenticodeSignature -LiteralPath '" +
                         base::path_text(temp_.path()) + sep + "O''Neil \xE2\x80\x99\xE2\x80\x99s" + sep + "bin" + sep +
                         "java.exe').Status\n--\n";
  const std::string verify = "signtool\nverify\n/pa\n" + base::path_text(exe) + "\n--\n";
  const Case cases[] = {
      {"0", "0", "Valid", "valid", "signtool"},       {"0", "1", "Valid", "invalid", "signtool"},
      {"1", "0", " valid \n", "valid", "powershell"}, {"1", "0", "NotSigned", "invalid", "powershell"},
      {"1", "0", nullptr, "invalid", "none"},
  };
  for (const Case& c : cases) {
    write_bytes(temp_ / "signtool.where", c.where_exit);
    write_bytes(temp_ / "signtool.exit", c.signtool_exit);
    if (c.powershell) {
      write_bytes(temp_ / "powershell.out", c.powershell);
    } else {
      fs::remove(bin_ / testing::program_file("powershell"));
    }
    const auto record = validate_java_executable(exe, "manual", *host());
    EXPECT_EQ(record.signature, c.signature) << c.calls << c.powershell;
    EXPECT_EQ(record.valid, std::string(c.signature) == "valid");
    const std::string expected_tail = std::string(c.calls) == "signtool"     ? verify
                                      : std::string(c.calls) == "powershell" ? ps
                                                                             : "";
    EXPECT_EQ(calls(), "where\nsigntool\n--\n" + expected_tail);
  }
  const auto record = validate_java_executable(exe, "manual", *host());
  EXPECT_EQ(record.message, "assinatura digital inválida");
}

TEST_F(WindowsRouteTest, HangingToolsAreEndedAtTheirLimits) {
  const fs::path exe = temp_ / "A" / "bin" / "java.exe";
  write_fake_java(exe);
  write_java_selection(exe);
  // `where` hangs for signtool and for java; PowerShell hangs too.
  set_recipe(bin_ / testing::program_file("where"), Recipe().record_lines(calls_log()).sleep_ms(30'000));
  set_recipe(bin_ / testing::program_file("powershell"), Recipe().record_lines(calls_log()).sleep_ms(30'000));
  const ExamLimits limits{.java = std::chrono::milliseconds(5000),
                          .tool = std::chrono::milliseconds(200),
                          .powershell = std::chrono::milliseconds(300)};
  const auto started = std::chrono::steady_clock::now();
  const auto status = resolve_java_status(*make_windows_host({"where", "signtool", "powershell"}, limits));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  // No signtool as far as anyone can tell, PowerShell ended: "invalid"; no system runtimes.
  ASSERT_EQ(status.detected.size(), 1u);
  EXPECT_EQ(status.detected[0].signature, "invalid");
  EXPECT_EQ(status.detected[0].message, "assinatura digital inválida");
  EXPECT_EQ(status.status, "invalid");
}

}  // namespace
}  // namespace velkor::java_runtime
