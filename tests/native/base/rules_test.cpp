// The small pure rules: relative paths, environment integers, Windows quoting, exit codes, UUIDs, the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>

#include "base/clock.h"
#include "base/env_integer.h"
#include "base/exit_code.h"
#include "base/relative_path.h"
#include "base/uuid.h"
#include "base/windows_command_line.h"

namespace velkor::base {
namespace {

using namespace std::string_literals;
using Fault = RelativePathFault;

TEST(RelativePath, NormalFormAndFaultInCheckOrder) {
  const std::tuple<std::string, std::string, Fault> cases[] = {
      {"\\src\\main\\Mod.java", "src/main/Mod.java", Fault::None},
      {"//a//b.txt", "a//b.txt", Fault::None},  // only leading separators go
      {"./a.txt", "./a.txt", Fault::None},
      {"a/...txt", "a/...txt", Fault::None},
      {"..a/b", "..a/b", Fault::None},
      {"1:x", "", Fault::Unsafe},  // a ':' anywhere: a drive, or a stream on Windows
      {"a/C:x", "", Fault::Unsafe},
      {"", "", Fault::Empty},
      {"\\/\\", "", Fault::Empty},
      {"C:\\x", "", Fault::Unsafe},
      {"/z:", "", Fault::Unsafe},
      {"a\0b"s, "", Fault::Unsafe},
      {"C:/../x", "", Fault::Unsafe},  // the drive check comes first
      {"a/..", "", Fault::Traversal},
      {"..\\b", "", Fault::Traversal},
      {"\0/.."s, "", Fault::Unsafe},
      {".git/config", "", Fault::Traversal},  // a repository's own folder, in any spelling that reaches it
      {"./.GiT\\hooks\\x", "", Fault::Traversal},
      {"a/.git", "", Fault::Traversal},
      {".git. /x", "", Fault::Traversal},
      {".gitignore", ".gitignore", Fault::None},
      {".github/x.yml", ".github/x.yml", Fault::None},
      {"a/../x:y", "", Fault::Unsafe},     // the ':' check comes before the components
      {"GIT~1/a.", "", Fault::Traversal},  // then each component in turn
      {"a./GIT~1", "", Fault::Unsafe},
      {"./x", "./x", Fault::None},  // "." is the folder itself, no name with a dot at its end
  };
  for (const auto& [raw, path, fault] : cases) {
    const RelativePath checked = normalize_relative_path(raw);
    EXPECT_EQ(checked.fault, fault) << raw;
    EXPECT_EQ(checked.path, path) << raw;
  }
}

TEST(RelativePath, WindowsShortNamesOfAFolder) {
  const std::tuple<std::string_view, std::string_view, bool> cases[] = {
      {"GIT~1", ".git", true},       {"git~12", ".git", true},      {"GI~5", ".git", true},
      {"G~123456", ".git", true},    {"GI4F2A~1", ".git", true},    {"_GIT~IBP", ".git", true},
      {"VELKOR~1", ".velkor", true}, {"VELKO~10", ".velkor", true}, {"_VEL~MMY", ".velkor", true},
      {"GIT~1.TXT", ".git", false},  {"GIT~", ".git", false},       {"~1", ".git", false},
      {"_~1", ".git", false},        {"GITX~1", ".git", false},     {"GITHUB~1", ".git", false},
      {"GI4G2A~1", ".git", false},   {"GIT~1~2", ".git", false},    {"GIT~1234567", ".git", false},
      {"ruby~2", ".git", false},     {"VELKOR~1", ".git", false},   {"GIT~1", ".velkor", false},
  };
  for (const auto& [component, name, short_name] : cases) {
    EXPECT_EQ(may_be_short_name_of(component, name), short_name) << component << " " << name;
  }
}

TEST(RelativePath, WindowsDeviceNames) {
  const std::pair<std::string_view, bool> cases[] = {
      {"CON", true},
      {"nul", true},
      {"Aux.java", true},
      {"prn.tar.gz", true},
      {"NUL  .txt", true},
      {"COM1", true},
      {"lpt9.log", true},
      {"COM\xC2\xB9", true},
      {"LPT\xC2\xB3.x", true},
      {"CONIN$", true},
      {"conout$.txt", true},
      {"COM0", false},
      {"COM10", false},
      {"LPT", false},
      {"com", false},
      {"CONSOLE", false},
      {"auxiliary.png", false},
      {"nul_block.json", false},
      {" NUL", false},
      {"COM\xC2\xB4", false},
      {".nul", false},
      {"", false},
  };
  for (const auto& [component, device] : cases) EXPECT_EQ(is_windows_device_name(component), device) << component;
}

TEST(EnvInteger, ReadsPositiveDecimalsOrTheDefault) {
  const std::tuple<std::optional<std::string_view>, std::uint64_t> cases[] = {
      {std::nullopt, 7},
      {"14", 14},
      {" +3\t", 3},
      {"\xC2\xA0"
       "5",
       5},       // Unicode white space is trimmed
      {"0", 7},  // zero means "use the default"
      {"", 7},
      {"+", 7},
      {"++1", 7},
      {"-1", 7},
      {"1 2", 7},
      {"0x10", 7},
      {"18446744073709551615", 18446744073709551615u},
      {"18446744073709551616", 7},  // one past 2^64 - 1
      {"000000000000000000000042", 42},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(parse_env_integer(text, 7), value) << text.value_or("<unset>");
}

TEST(WindowsCommandLine, QuotesOnlyWhenNeeded) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"C:\\dir\\", "C:\\dir\\"},  // backslashes alone stay as they are
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"a\tb", "\"a\tb\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},                  // backslashes before a quote are doubled, the quote escaped
      {"D:\\Meus Mods\\", "\"D:\\Meus Mods\\\\\""},  // and before the closing quote
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
  };
  for (const auto& [arg, quoted] : cases) EXPECT_EQ(windows_quote_argument(arg), quoted) << arg;
}

TEST(ExitCode, DecimalOrHexadecimalStatus) {
  EXPECT_EQ(describe_exit_code(3), "exit code: 3");
  EXPECT_EQ(describe_exit_code(static_cast<int>(0xC0000005u)), "exit code: 0xc0000005");
  EXPECT_EQ(describe_exit_code(0x7FFFFFFF), "exit code: 2147483647");
  EXPECT_EQ(describe_exit_code(0), "exit code: 0");
  EXPECT_EQ(describe_exit_code(-1), "exit code: 0xffffffff");
}

TEST(Uuid, FormatsVersionFourFromTheGivenBytes) {
  UuidBytes bytes{};
  EXPECT_EQ(format_uuid_v4(bytes), "00000000-0000-4000-8000-000000000000");
  bytes.fill(0xFF);
  EXPECT_EQ(format_uuid_v4(bytes), "ffffffff-ffff-4fff-bfff-ffffffffffff");
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 17);
  EXPECT_EQ(format_uuid_v4(bytes), "00112233-4455-4677-8899-aabbccddeeff");
}

TEST(Clock, UnixMillisecondsNeverNegative) {
  using namespace std::chrono;
  const std::pair<system_clock::duration, std::int64_t> cases[] = {
      {duration_cast<system_clock::duration>(nanoseconds(0)), 0},
      {duration_cast<system_clock::duration>(milliseconds(1'700'000'000'123)), 1'700'000'000'123},
      {duration_cast<system_clock::duration>(microseconds(1'999)), 1},  // the fraction is cut, not rounded
      {duration_cast<system_clock::duration>(milliseconds(-1)), 0},
  };
  for (const auto& [since, millis] : cases) EXPECT_EQ(unix_millis(since), millis);
}

}  // namespace
}  // namespace velkor::base
