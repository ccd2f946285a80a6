// The Windows signature-check command lines, byte for byte, and the PowerShell quoting they rest on.

#include <gtest/gtest.h>

#include <utility>

#include "base/windows_command_line.h"
#include "platform/signature_commands.h"

namespace velkor::platform {
namespace {

TEST(SignatureCommands, CommandLinesByteForByte) {
  using base::windows_command_line;
  EXPECT_EQ(windows_command_line("signtool", signtool_verify_arguments("C:\\Program Files\\jdk\\bin\\java.exe")),
            "signtool verify /pa \"C:\\Program Files\\jdk\\bin\\java.exe\"");
  // Two layers of quoting meet here: the apostrophe in O'Neil is doubled for PowerShell's
  // single-quoted string, then the whole command is wrapped in double quotes as one Windows
  // argument.
  EXPECT_EQ(windows_command_line("C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe",
                                 authenticode_powershell_arguments("C:\\Users\\O'Neil\\jdk\\bin\\java.exe")),
            "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe -NoProfile -Command "
            "\"(Get-AuthenticodeSignature -LiteralPath 'C:\\Users\\O''Neil\\jdk\\bin\\java.exe').Status\"");
}

TEST(SignatureCommands, EverySingleQuoteIsDoubled) {
  // PowerShell also takes the curly quotes U+2018 to U+201B as single quotes, so each is doubled
  // with itself. Dollar signs, backticks and double quotes are literal inside such a string. The
  // literals are split before "b" because a hex escape would otherwise take that letter as another
  // digit.
  const std::pair<const char*, const char*> cases[] = {
      {"a'b", "a''b"},
      {"a\xE2\x80\x98"
       "b",
       "a\xE2\x80\x98\xE2\x80\x98"
       "b"},                                         // U+2018
      {"\xE2\x80\x99", "\xE2\x80\x99\xE2\x80\x99"},  // U+2019
      {"\xE2\x80\x9A\xE2\x80\x9B", "\xE2\x80\x9A\xE2\x80\x9A\xE2\x80\x9B\xE2\x80\x9B"},
      {"$x `y \"z\" \xE2\x80\x9C", "$x `y \"z\" \xE2\x80\x9C"},  // nothing else changes, U+201C included
      {"''", "''''"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(powershell_single_quote_escape(text), escaped);
}

}  // namespace
}  // namespace velkor::platform
