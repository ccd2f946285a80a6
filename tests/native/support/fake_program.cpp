// A stand-in for the programs the product starts (java, where, signtool, powershell, cmd, an installer, the
// Gradle wrapper's work), built for each system the tests run on, so that the same stand-in runs on Linux and
// as a Windows program. A copy of it plays one program: it reads its recipe from the file beside it
// (`<its own path>.fake`), or from the file named after `--recipe` as its first two arguments, and runs the
// steps in order. Each line of a recipe is one step, its fields separated by tabs (support/fake_program.h
// writes them); "if-arg1<TAB>VALUE<TAB>" before a step runs it only when the first argument is VALUE.

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
extern char** environ;
#endif

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// The first conversion call only measures, the second fills the buffer. Empty text returns early
// because the API treats a length of zero as an error.
std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}
std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}
// Recipe text is UTF-8 on both systems. Windows would read a narrow string in its own code page,
// hence the detour through widen.
fs::path path_of(const std::string& text) { return fs::path(widen(text)); }
std::string text_of(const fs::path& path) { return narrow(path.native()); }
#else
fs::path path_of(const std::string& text) { return fs::path(text); }
std::string text_of(const fs::path& path) { return path.native(); }
#endif

fs::path own_path() {
#ifdef _WIN32
  std::wstring buffer(32768, L'\0');
  const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  buffer.resize(n);
  return fs::path(buffer);
#else
  // The link names the real executable, so the recipe is looked up beside the copied file, not
  // beside a symbolic link that points to it.
  return fs::read_symlink("/proc/self/exe");
#endif
}

// `found` tells a file that cannot be opened from an empty one; both return empty text.
std::string read_file(const fs::path& path, bool& found) {
  std::ifstream in(path, std::ios::binary);
  found = static_cast<bool>(in);
  std::ostringstream out;
  if (found) out << in.rdbuf();
  return out.str();
}

// Appending lets several runs add to one record. Unlike write_file, this does not create the
// parent folder.
void append_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void write_file(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Flushed on each write: crash() ends the process without flushing stdio, and a reader should see
// the output while a later step still sleeps.
void put(std::FILE* stream, const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::fflush(stream);
}

/// "\n", "\r", "\t" and "\\" in a recipe's text fields.
std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const char next = text[++i];
    // A character without a meaning of its own stands for itself, which is also how a doubled
    // backslash becomes a single one.
    out.push_back(next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next);
  }
  return out;
}

std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.find(separator, start);
    // Empty fields are kept: "a,,b" split at commas gives "a", "" and "b". Empty text gives one
    // empty field, so the result has at least one element and run_step can read f[0].
    fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

std::string env_text(const std::string& name) {
#ifdef _WIN32
  std::wstring buffer(32768, L'\0');
  const DWORD n = ::GetEnvironmentVariableW(widen(name).c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  // An unset variable reports length 0 and so becomes empty text, the same answer as on Linux.
  buffer.resize(n);
  return narrow(buffer);
#else
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
#endif
}

long own_pid() {
#ifdef _WIN32
  return static_cast<long>(::GetCurrentProcessId());
#else
  return static_cast<long>(::getpid());
#endif
}

/// Starts another copy of this program that only sleeps, holding this one's standard streams; answers its id.
long spawn_sleeper(const std::string& ms) {
  const fs::path self = own_path();
#ifdef _WIN32
  // The path is quoted because it may hold blanks. CreateProcessW may write to its command line,
  // so this has to be a mutable buffer.
  std::wstring line = L"\"" + self.native() + L"\" --sleep " + widen(ms);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  // TRUE lets the child inherit the standard handles set above. A pipe on this program's output
  // therefore stays open until the sleeper ends too, even when this program is long gone.
  if (!::CreateProcessW(self.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &info)) {
    return -1;
  }
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  return static_cast<long>(info.dwProcessId);
#else
  const std::string program = self.native();
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("--sleep"),
                             const_cast<char*>(ms.c_str()), nullptr};
  pid_t pid = -1;
  // Without file actions the child keeps descriptors 0 to 2, which is what holds the caller's
  // pipes open. The call returns without waiting for the sleeper.
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return static_cast<long>(pid);
#endif
}

/// Whether the process `pid` is still running.
bool process_alive(long pid) {
#ifdef _WIN32
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return false;
  DWORD code = 0;
  // A process can still be opened after it has ended while someone holds a handle to it, so the
  // exit code decides.
  const bool alive = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  ::CloseHandle(process);
  return alive;
#else
  // Signal 0 delivers nothing; the call only checks that the process can be signalled.
  return ::kill(static_cast<pid_t>(pid), 0) == 0;
#endif
}

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through intact.
std::string ascii_lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

[[noreturn]] void crash() {
#ifdef _WIN32
  // No error report window (and under Wine no debugger): the process just ends with the fault's status.
  ::SetErrorMode(::GetErrorMode() | SEM_NOGPFAULTERRORBOX);
  ::RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  std::_Exit(99);
#else
  ::signal(SIGSEGV, SIG_DFL);
  ::raise(SIGSEGV);
  // Reached only if the signal did not end the process. The default handler is restored first so
  // that the parent sees a death by SIGSEGV, not an ordinary exit code.
  std::_Exit(99);
#endif
}

// What the steps know of the current call; it stays the same for the whole recipe.
struct Run {
  std::string name;               // the program's file name without its extension
  std::vector<std::string> args;  // without the program and without "--recipe FILE"
};

/// Runs one step; answers false when the program is to end (with `exit_code`).
bool run_step(const Run& run, std::vector<std::string> f, int& exit_code) {
  if (f[0] == "if-arg1") {
    // A step whose condition fails is skipped, not an error: true lets the recipe go on with its
    // next line.
    if (f.size() < 3 || run.args.empty() || run.args[0] != f[1]) return true;
    // Drops the condition so that the step's own name comes first: "if-arg1, build, out, hi"
    // becomes "out, hi". This is why the fields are taken by value.
    f.erase(f.begin(), f.begin() + 2);
  }
  const std::string& step = f[0];
  // A missing field reads as empty text, so a recipe line may leave out trailing fields.
  auto field = [&](std::size_t i) { return i < f.size() ? f[i] : std::string(); };
  if (step == "out") {
    put(stdout, unescape(field(1)));
  } else if (step == "err") {
    put(stderr, unescape(field(1)));
  } else if (step == "repeat-out" || step == "repeat-err") {
    const std::string chunk(1 << 16, field(1).empty() ? 'x' : field(1)[0]);
    // Writes in chunks of 65536 bytes and cuts the last one: 100000 bytes go out as 65536 and then
    // 34464. A count of zero, or one that is no number, writes nothing.
    for (long long left = std::atoll(field(2).c_str()); left > 0; left -= static_cast<long long>(chunk.size())) {
      put(step == "repeat-out" ? stdout : stderr,
          left >= static_cast<long long>(chunk.size()) ? chunk : chunk.substr(0, static_cast<std::size_t>(left)));
    }
  } else if (step == "cat") {
    bool found = false;
    const std::string bytes = read_file(path_of(field(1)), found);
    // A missing file ends the whole program with code 1; the steps after it do not run.
    if (!found) {
      exit_code = 1;
      return false;
    }
    put(stdout, bytes);
  } else if (step == "exit") {
    exit_code = std::atoi(field(1).c_str());
    return false;
  } else if (step == "exit-from") {
    bool found = false;
    const std::string code = read_file(path_of(field(1)), found);
    // The code is read when the step runs, so a test can change the file between calls. The second
    // field is the code to use while the file does not exist.
    exit_code = std::atoi((found ? code : field(2)).c_str());
    return false;
  } else if (step == "sleep") {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoll(field(1).c_str())));
  } else if (step == "wait-for-file") {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoll(field(2).c_str()));
    // Running out of time is no failure: the next step runs whether or not the file appeared.
    while (!fs::exists(path_of(field(1))) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  } else if (step == "crash") {
    crash();
  } else if (step == "write") {
    write_file(path_of(field(1)), unescape(field(2)));
  } else if (step == "mkdir") {
    fs::create_directories(path_of(field(1)));
  } else if (step == "copy-cwd") {
    // Existing files are not overwritten but raise an error, so the target should not hold them
    // yet.
    fs::copy(fs::current_path(), path_of(field(1)), fs::copy_options::recursive);
  } else if (step == "copy-arg-after") {
    for (std::size_t i = 0; i + 1 < run.args.size(); ++i) {
      // Copies the file named by the argument that follows the given flag. If the flag occurs more
      // than once, the last copy stays.
      if (run.args[i] == field(1))
        fs::copy_file(path_of(run.args[i + 1]), path_of(field(2)), fs::copy_options::overwrite_existing);
    }
  } else if (step == "record-lines") {
    std::string text = run.name + "\n";
    for (const auto& arg : run.args) text += arg + "\n";
    // The "--" line closes the record of one call, so that several calls can be told apart in the
    // same file.
    append_file(path_of(field(1)), text + "--\n");
  } else if (step == "record-calls") {
    // Each call gets the first free number as its folder, with one file per argument: the second
    // argument of the first call is in 0/1. Arguments that hold line feeds stay unambiguous this
    // way.
    const fs::path dir = path_of(field(1));
    fs::create_directories(dir);
    int n = 0;
    while (fs::exists(dir / std::to_string(n))) ++n;
    fs::create_directory(dir / std::to_string(n));
    for (std::size_t i = 0; i < run.args.size(); ++i)
      write_file(dir / std::to_string(n) / std::to_string(i), run.args[i]);
  } else if (step == "record-argc") {
    // The count and the closing bars make empty arguments visible: "a" and "" give "2|a||". The
    // file is replaced, so it holds the last call only.
    std::string text = std::to_string(run.args.size()) + "|";
    for (const auto& arg : run.args) text += arg + "|";
    write_file(path_of(field(1)), text);
  } else if (step == "record-run") {
    std::string text = "args:";
    for (const auto& arg : run.args) text += " [" + arg + "]";
    text += "\ncwd: " + text_of(fs::current_path()) + "\n";
    // The fields from the third on name environment variables to record; an unset one looks the
    // same as an empty one.
    for (std::size_t i = 2; i < f.size(); ++i) text += f[i] + ": " + env_text(f[i]) + "\n";
    append_file(path_of(field(1)), text);
  } else if (step == "record-pid") {
    append_file(path_of(field(1)), std::to_string(own_pid()) + "\n");
  } else if (step == "spawn-sleeper") {
    // Records -1 when the sleeper could not be started.
    append_file(path_of(field(2)), std::to_string(spawn_sleeper(field(1))) + "\n");
  } else if (step == "list-process") {
    // As Windows' `tasklist /FI "PID eq N"` answers: a row with the id while that process runs.
    long pid = -1;
    for (std::size_t i = 0; i + 1 < run.args.size(); ++i) {
      // The 7 skips the prefix "PID eq ", so "PID eq 1234" gives 1234.
      if (run.args[i] == "/FI" && run.args[i + 1].rfind("PID eq ", 0) == 0)
        pid = std::atol(run.args[i + 1].c_str() + 7);
    }
    const std::string row = "program.exe" + std::string(20, ' ') + std::to_string(pid) + " Console    1    10,000 K";
    // The test for a positive id comes first because kill() takes zero and negative ids as groups
    // of processes.
    put(stdout, pid > 0 && process_alive(pid)
                    ? "\r\nImage Name    PID Session Name    Session#    Mem Usage\r\n" + row + "\r\n"
                    : "INFO: No tasks are running which match the specified criteria.\r\n");
  } else if (step == "find-input") {
    // As Windows' `find [/I] "text"` on its standard input: the lines that hold the text, and exit code 1
    // when none does.
    bool ignore_case = false;
    std::string text;
    for (const auto& arg : run.args) {
      if (arg == "/I" || arg == "/i") {
        ignore_case = true;
      } else {
        text = arg;
      }
    }
    std::ostringstream input;
    // Reads to the end of the input, so the step blocks until the writer closes its side.
    input << std::cin.rdbuf();
    bool any = false;
    for (const std::string& line : split(input.str(), '\n')) {
      // Also passes over the empty field that split leaves after a final line feed.
      if (line.empty()) continue;
      const bool holds = ignore_case ? ascii_lower(line).find(ascii_lower(text)) != std::string::npos
                                     : line.find(text) != std::string::npos;
      if (holds) {
        put(stdout, line + "\n");
        any = true;
      }
    }
    // Only sets the code and lets the recipe go on; a later step can still replace it.
    exit_code = any ? 0 : 1;
  } else {
    put(stderr, "fake program: unknown step " + step + "\n");
    // An unknown step gets its own code, 98, apart from the 97 of a missing recipe, so that a
    // mistyped recipe shows.
    exit_code = 98;
    return false;
  }
  return true;
}

int fake_main(std::vector<std::string> args) {
  // Must come before the recipe is looked up: the sleeper is the same executable with the same
  // recipe beside it, and would otherwise run those steps again, spawning included.
  if (args.size() == 2 && args[0] == "--sleep") {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoll(args[1].c_str())));
    return 0;
  }
  const fs::path self = own_path();
  fs::path recipe_file = self;
  // Appends to the full file name instead of replacing the extension: java.exe reads
  // java.exe.fake.
  recipe_file += ".fake";
  if (args.size() >= 2 && args[0] == "--recipe") {
    recipe_file = path_of(args[1]);
    // Removes the option and its value, so that steps such as if-arg1 and the records see the
    // arguments as if the program had been called directly.
    args.erase(args.begin(), args.begin() + 2);
  }
  bool found = false;
  const std::string recipe = read_file(recipe_file, found);
  if (!found) {
    put(stderr, "fake program: no recipe at " + text_of(recipe_file) + "\n");
    return 97;
  }
  const Run run{text_of(self.stem()), std::move(args)};
  int exit_code = 0;
  for (const std::string& line : split(recipe, '\n')) {
    if (line.empty()) continue;
    // Each line is split at real tabs before its text is unescaped, so a tab inside a text field
    // has to be written as an escape.
    if (!run_step(run, split(line, '\t'), exit_code)) break;
  }
  return exit_code;
}

}  // namespace

#ifdef _WIN32
// The wide entry point receives the arguments as UTF-16, so characters outside the system's code
// page survive the conversion to UTF-8.
int wmain(int argc, wchar_t** argv) {
  // The bytes of a recipe go out as they are, line feeds never made CR LF.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(narrow(argv[i]));
  return fake_main(std::move(args));
}
#else
int main(int argc, char** argv) { return fake_main(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
