// The pure rules of the examination and the Windows command lines, from tables of cases.

#include <gtest/gtest.h>

#include "base/windows_command_line.h"
#include "java_runtime/examination.h"
#include "java_runtime/host.h"
#include "java_runtime/windows_commands.h"
#include "platform/system_folder.h"

namespace velkor::java_runtime {
namespace {

// What Debian's openjdk-17 writes (to its error stream) for -XshowSettings:properties -version, abridged.
constexpr char kOpenJdk17[] =
    "Property settings:\n"
    "    file.encoding = UTF-8\n"
    "    java.version = 17.0.15\n"
    "    java.version.date = 2025-04-15\n"
    "    os.arch = amd64\n"
    "    os.name = Linux\n"
    "\n"
    "openjdk version \"17.0.15\" 2025-04-15\n"
    "OpenJDK Runtime Environment (build 17.0.15+6-Debian-1deb12u1)\n";

TEST(JavaVersionOutput, VersionAndArchitectureFromTheListingOrTheBanner) {
  struct Case {
    const char* output;
    const char* version;
    const char* arch;
  };
  const Case cases[] = {
      {kOpenJdk17, "17.0.15", "amd64"},
      // A carriage return at the end of the line is captured and trimmed away.
      {"    java.version = 21.0.5\r\n    os.arch = x86_64\r\n", "21.0.5", "x86_64"},
      // The banner only when there is no property line.
      {"openjdk version \"21.0.5\" 2024-10-15\n", "21.0.5", "desconhecida"},
      {"openjdk version \"1.8.0_392\"\n    java.version = 21.0.1\n", "21.0.1", "desconhecida"},
      {"java.version = 1.8.0_392\nos.arch = x86\n", "1.8.0_392", "x86"},
      // Unicode white space (a no-break space) around the value.
      {"java.version =\xC2\xA0"
       "21.0.2\xC2\xA0\nos.arch=aarch64",
       "21.0.2", "aarch64"},
      {"nada aqui\n", "desconhecida", "desconhecida"},
      {"", "desconhecida", "desconhecida"},
      // java.version.date alone is no version line.
      {"java.version.date = 2025-04-15\n", "desconhecida", "desconhecida"},
  };
  for (const Case& c : cases) {
    const VersionOutput parsed = parse_java_version_output(c.output);
    EXPECT_EQ(parsed.version, c.version) << c.output;
    EXPECT_EQ(parsed.arch, c.arch) << c.output;
  }
}

TEST(JavaVersionOutput, MajorVersion) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"21.0.5", 21},    {"1.8.0_392", 8}, {"17", 17},          {"21-ea", 21}, {" 21 ", 21},
      {"1.", 0},         {"1", 1},         {"desconhecida", 0}, {"", 0},       {"4294967295", 4294967295u},
      {"4294967296", 0}, {"x21", 0},
  };
  for (const auto& [version, major] : cases) EXPECT_EQ(java_major_version(version), major) << version;
}

TEST(JavaVersionOutput, ProblemsInOrder) {
  EXPECT_TRUE(is_x64_arch("X64"));
  EXPECT_TRUE(is_x64_arch("amd64"));
  EXPECT_FALSE(is_x64_arch("x86"));
  EXPECT_FALSE(is_x64_arch("aarch64"));
  EXPECT_TRUE(examination_problems("21.0.5", 21, "amd64", "valid").empty());
  EXPECT_TRUE(examination_problems("21.0.5", 21, "amd64", "not_applicable").empty());
  EXPECT_EQ(examination_problems("1.8.0_392", 8, "x86", "invalid"),
            (std::vector<std::string>{"versão 1.8.0_392 (major 8) incompatível, esperado Java 21",
                                      "arquitetura x86 incompatível, esperado x64", "assinatura digital inválida"}));
  EXPECT_EQ(examination_problems("desconhecida", 0, "desconhecida", "valid"),
            (std::vector<std::string>{"versão desconhecida (major 0) incompatível, esperado Java 21",
                                      "arquitetura desconhecida incompatível, esperado x64"}));
}

TEST(JavaExecutablePath, ProgramOrHomeFolder) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"/opt/jdk-21", "java", "/opt/jdk-21/bin/java"},
      {"  /opt/jdk-21/bin/java \n", "java", "/opt/jdk-21/bin/java"},
      {"/opt/jdk-21/bin", "java", "/opt/jdk-21/bin/bin/java"},
      {"/opt/jdk-21/bin/JAVA", "java", "/opt/jdk-21/bin/JAVA"},
      {"/jdk-21/bin/JAVA.EXE", "java.exe", "/jdk-21/bin/JAVA.EXE"},
      {"/jdk-21", "java.exe", "/jdk-21/bin/java.exe"},
      {"", "java", "bin/java"},
  };
  for (const auto& [input, program, expected] : cases) {
    // Compared part by part: on Windows the parts added are joined with backslashes.
    EXPECT_EQ(java_executable_path(input, program), std::filesystem::path(expected)) << input;
  }
  EXPECT_EQ(java_home_of("/opt/jdk-21/bin/java"), "/opt/jdk-21");
  EXPECT_EQ(java_home_of("/bin/java"), "/");
  EXPECT_EQ(java_home_of("/java"), "");
  EXPECT_EQ(java_home_of("java"), "");
}

TEST(WindowsCommands, TheSystemsProgramsByTheirPaths) {
  // where.exe and powershell.exe from the system folder (never a bare name, which would be searched in the
  // current folder first); signtool is whatever `where signtool` finds.
  const WindowsTools tools = WindowsTools::from_system();
  EXPECT_EQ(tools.signtool, "signtool");
#ifdef _WIN32
  const std::filesystem::path system = *platform::windows_system_folder();
  EXPECT_EQ(tools.where, system / "where.exe");
  EXPECT_EQ(tools.powershell, system / "WindowsPowerShell" / "v1.0" / "powershell.exe");
#else
  EXPECT_EQ(tools.where, "where");
  EXPECT_EQ(tools.powershell, "powershell");
#endif
}

TEST(WindowsCommands, WhereLineByteForByte) {
  EXPECT_EQ(base::windows_command_line("C:\\Windows\\System32\\where.exe", windows::where_arguments("java")),
            "C:\\Windows\\System32\\where.exe java");
}

}  // namespace
}  // namespace velkor::java_runtime
