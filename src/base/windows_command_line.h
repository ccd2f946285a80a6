#pragma once
// Windows command-line quoting and joining. Pure, so that the exact command lines that Windows programs receive are
// built and tested on any machine.

#include <string>
#include <string_view>
#include <vector>

namespace velkor::base {

/// Quotes one argument by the usual Windows command-line rules: left as it is unless it is empty or holds a
/// space, tab or quote; otherwise in quotes, with backslashes before a quote (or the closing quote) doubled
/// and each quote escaped.
inline std::string windows_quote_argument(std::string_view arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string_view::npos) return std::string(arg);
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, '\\');
  out.push_back('"');
  return out;
}

/// The whole command line as CreateProcessW receives it: the program and then each argument, every piece
/// quoted by windows_quote_argument, joined with single blanks.
inline std::string windows_command_line(std::string_view program, const std::vector<std::string>& args) {
  std::string line = windows_quote_argument(program);
  for (const std::string& arg : args) {
    line.push_back(' ');
    line += windows_quote_argument(arg);
  }
  return line;
}

}  // namespace velkor::base
