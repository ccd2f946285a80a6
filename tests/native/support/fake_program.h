#pragma once
// Stand-ins of the programs the product starts, as real programs of this system: copies of the fake program
// (support/fake_program.cpp, built beside the tests as VELKOR_FAKE_PROGRAM), each playing the recipe written
// beside it. A recipe is a list of steps run in order; Recipe writes them.

#include <filesystem>
#include <string>
#include <string_view>

#include "support/temp_folder.h"

#ifndef VELKOR_FAKE_PROGRAM
#error "VELKOR_FAKE_PROGRAM names the built fake program (tests/native/support/CMakeLists.txt)"
#endif

namespace velkor::testing {

/// A program's file name on this system: "java" here is "java.exe" on Windows.
inline std::string program_file(std::string_view name) {
#ifdef _WIN32
  return std::string(name) + ".exe";
#else
  return std::string(name);
#endif
}

/// The steps of a fake program. Texts may hold any bytes but tabs and line feeds are written escaped.
class Recipe {
 public:
  /// Writes `text` to the standard output or error stream.
  Recipe& out(std::string_view text) { return step("out", escaped(text)); }
  Recipe& err(std::string_view text) { return step("err", escaped(text)); }
  /// `count` bytes of `c` to a stream.
  Recipe& repeat_out(char c, long long count) { return step("repeat-out", std::string(1, c), std::to_string(count)); }
  Recipe& repeat_err(char c, long long count) { return step("repeat-err", std::string(1, c), std::to_string(count)); }
  /// The file's bytes to the standard output; exit code 1 when it does not exist.
  Recipe& cat(const std::filesystem::path& file) { return step("cat", field(file)); }
  Recipe& exit(int code) { return step("exit", std::to_string(code)); }
  /// Exits with the code written in `file`, or `missing` when there is none.
  Recipe& exit_from(const std::filesystem::path& file, int missing) {
    return step("exit-from", field(file), std::to_string(missing));
  }
  Recipe& sleep_ms(long long ms) { return step("sleep", std::to_string(ms)); }
  /// Waits until `file` exists, at most `ms`.
  Recipe& wait_for_file(const std::filesystem::path& file, long long ms) {
    return step("wait-for-file", field(file), std::to_string(ms));
  }
  /// Ends the program as a crash does (SIGSEGV; an access violation on Windows).
  Recipe& crash() { return step("crash"); }
  /// Writes a file (a relative path is taken from the current folder), creating its folders.
  Recipe& write(const std::filesystem::path& file, std::string_view bytes) {
    return step("write", field(file), escaped(bytes));
  }
  Recipe& make_folder(const std::filesystem::path& folder) { return step("mkdir", field(folder)); }
  /// Copies the current folder with everything in it into `target`.
  Recipe& copy_current_folder(const std::filesystem::path& target) { return step("copy-cwd", field(target)); }
  /// Copies the file named by the argument after `flag` to `target`.
  Recipe& copy_argument_after(std::string_view flag, const std::filesystem::path& target) {
    return step("copy-arg-after", std::string(flag), field(target));
  }
  /// Appends the program's name (without extension), each argument and "--", one a line, to `log`.
  Recipe& record_lines(const std::filesystem::path& log) { return step("record-lines", field(log)); }
  /// Writes each argument of the call to `dir`/<call>/<index> (calls counted from 0).
  Recipe& record_calls(const std::filesystem::path& dir) { return step("record-calls", field(dir)); }
  /// Writes "<count>|<arg>|<arg>|" to `file`.
  Recipe& record_argc(const std::filesystem::path& file) { return step("record-argc", field(file)); }
  /// Appends "args: [a] [b]", "cwd: <folder>" and "<NAME>: <value>" for each named variable to `log`.
  Recipe& record_run(const std::filesystem::path& log, std::initializer_list<std::string_view> variables) {
    std::string line = "record-run\t" + field(log) + "\t";
    for (std::string_view v : variables) line.append(v).push_back('\t');
    line.pop_back();
    lines_ += line + "\n";
    return *this;
  }
  /// Appends the program's process id to `file`.
  Recipe& record_pid(const std::filesystem::path& file) { return step("record-pid", field(file)); }
  /// Starts a copy of the fake that sleeps `ms` holding this one's streams, and appends its id to `file`.
  Recipe& spawn_sleeper(long long ms, const std::filesystem::path& file) {
    return step("spawn-sleeper", std::to_string(ms), field(file));
  }
  /// Answers as Windows' `tasklist /FI "PID eq N"`: a row holding N while that process runs.
  Recipe& list_process() { return step("list-process"); }
  /// Answers as Windows' `find [/I] "text"`: the lines of the standard input that hold the text (ASCII
  /// case ignored with /I); the exit code is 1 when none does.
  Recipe& find_input() { return step("find-input"); }
  /// The next step runs only when the first argument is `value`.
  Recipe& if_first_argument(std::string_view value) {
    pending_guard_ = "if-arg1\t" + std::string(value) + "\t";
    return *this;
  }

  /// The steps of `more` after these.
  Recipe& then(const Recipe& more) {
    lines_ += more.lines_;
    return *this;
  }

  const std::string& text() const { return lines_; }

 private:
  static std::string field(const std::filesystem::path& path) {
    const std::u8string u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
  }
  static std::string escaped(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
      if (c == '\\') {
        out += "\\\\";
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '\r') {
        out += "\\r";
      } else if (c == '\t') {
        out += "\\t";
      } else {
        out.push_back(c);
      }
    }
    return out;
  }
  Recipe& step(std::string_view name, std::string a = {}, std::string b = {}) {
    std::string line = pending_guard_ + std::string(name);
    pending_guard_.clear();
    if (!a.empty() || !b.empty()) line += "\t" + a;
    if (!b.empty()) line += "\t" + b;
    lines_ += line + "\n";
    return *this;
  }

  std::string lines_;
  std::string pending_guard_;
};

/// The recipe file of a fake program at `program`.
inline std::filesystem::path recipe_file(const std::filesystem::path& program) {
  std::filesystem::path file = program;
  file += ".fake";
  return file;
}

/// Puts a fake program at `program` (its folders created) playing `recipe`.
inline void write_fake_program(const std::filesystem::path& program, const Recipe& recipe) {
  std::filesystem::create_directories(program.parent_path());
  std::filesystem::copy_file(VELKOR_FAKE_PROGRAM, program, std::filesystem::copy_options::overwrite_existing);
  write_bytes(recipe_file(program), recipe.text());
}

/// Gives the fake program at `program` another recipe.
inline void set_recipe(const std::filesystem::path& program, const Recipe& recipe) {
  write_bytes(recipe_file(program), recipe.text());
}

}  // namespace velkor::testing
