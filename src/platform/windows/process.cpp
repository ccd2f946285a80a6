// Child processes on Windows: CreateProcessW with a command line quoted by the MSVCRT rules, only the three
// standard handles inherited (an explicit handle list, so that runs started at the same time never get each
// other's pipes), no console window, and a job object that ends the whole tree at the deadline and when the
// runner lets go of it. Output is read by one thread a stream and handed to the runner's thread, which alone
// calls the callbacks.

#include "platform/process.h"

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "base/windows_command_line.h"
#include "platform/environment.h"
#include "platform/windows/wide.h"

namespace velkor::platform {

namespace {

using windows::UniqueHandle;

std::string error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD size =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (size > 0 && buffer != nullptr) text = windows::narrow(std::wstring_view(buffer, size)).value_or("");
  ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.empty()) text = "Windows error " + std::to_string(code);
  return text;
}

[[noreturn]] void throw_spawn(DWORD code = ::GetLastError()) { throw SpawnError(error_text(code)); }

bool iequals_ordinal(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

/// The child's environment block: ours, minus the removed names, with the set names replaced or added.
/// Windows names are case-insensitive ("Path" and "PATH" are one variable), and the block is kept sorted
/// the way the system sorts it.
std::wstring child_environment(const ProcessRequest& request) {
  std::vector<std::wstring> entries;
  std::vector<std::wstring> dropped;
  for (const auto& name : request.env_remove) dropped.push_back(windows::widen_lossy(name));
  for (const auto& [name, value] : request.env_set) dropped.push_back(windows::widen_lossy(name));
  if (wchar_t* block = ::GetEnvironmentStringsW()) {
    for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
      const std::wstring_view text(entry);
      // Entries such as "=C:=C:\work" (a drive's current folder) begin with '='; their name goes on to the next.
      const std::size_t eq = text.find(L'=', 1);
      const std::wstring_view name = text.substr(0, eq);
      const bool drop =
          std::any_of(dropped.begin(), dropped.end(), [&](const std::wstring& d) { return iequals_ordinal(d, name); });
      if (!drop) entries.emplace_back(text);
    }
    ::FreeEnvironmentStringsW(block);
  }
  for (const auto& [name, value] : request.env_set) {
    entries.push_back(windows::widen_lossy(name) + L"=" + windows::widen_lossy(value));
  }
  std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_LESS_THAN;
  });
  std::wstring out;
  for (const auto& entry : entries) {
    out += entry;
    out.push_back(L'\0');
  }
  if (entries.empty()) out.push_back(L'\0');
  out.push_back(L'\0');
  return out;
}

bool is_file(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

/// The program to start. A bare name is looked up on PATH only (never in the current folder first, which
/// CreateProcessW would do), with ".exe" added when it has no extension.
std::filesystem::path resolve_program(const std::filesystem::path& program) {
  const std::wstring& native = program.native();
  if (native.find_first_of(L"\\/:") != std::wstring::npos) return program;
  const std::optional<std::filesystem::path> path_var = env_path("PATH");
  std::vector<std::wstring> names{native};
  if (!program.has_extension()) names.insert(names.begin(), native + L".exe");
  if (path_var) {
    const std::wstring& list = path_var->native();
    std::size_t begin = 0;
    while (begin <= list.size()) {
      const std::size_t end = std::min(list.find(L';', begin), list.size());
      std::wstring folder = list.substr(begin, end - begin);
      if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"')
        folder = folder.substr(1, folder.size() - 2);
      if (!folder.empty()) {
        for (const auto& name : names) {
          std::filesystem::path candidate = std::filesystem::path(folder) / name;
          if (is_file(candidate)) return candidate;
        }
      }
      begin = end + 1;
    }
  }
  throw SpawnError(error_text(ERROR_FILE_NOT_FOUND));
}

/// The whole command line, program first, each piece quoted by the MSVCRT rules. The pieces are joined before
/// widening, which gives the same text: a blank parts them, so no ill-formed sequence spans two.
std::wstring command_line(const std::filesystem::path& program, const std::vector<std::string>& args) {
  return windows::widen_lossy(base::windows_command_line(windows::narrow(program.native()).value_or(""), args));
}

struct Pipe {
  UniqueHandle read;
  UniqueHandle write;
};

/// A pipe whose child end alone is inheritable (and only through the handle list).
Pipe make_pipe(bool child_reads) {
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  HANDLE r = nullptr;
  HANDLE w = nullptr;
  if (!::CreatePipe(&r, &w, &attributes, 1 << 16)) throw_spawn();
  Pipe pipe{UniqueHandle(r), UniqueHandle(w)};
  HANDLE child_end = child_reads ? r : w;
  if (!::SetHandleInformation(child_end, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) throw_spawn();
  return pipe;
}

UniqueHandle open_null(bool for_writing) {
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE h = ::CreateFileW(L"NUL", for_writing ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &attributes, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw_spawn();
  return UniqueHandle(h);
}

struct Started {
  UniqueHandle process;
  UniqueHandle job;
};

/// Starts the program suspended, puts it into `job` (when given) and lets it run.
Started start(const ProcessRequest& request, HANDLE in, HANDLE out, HANDLE err, bool with_job, DWORD extra_flags) {
  const std::filesystem::path program = resolve_program(request.program);
  std::wstring line = command_line(program, request.args);
  std::wstring environment = child_environment(request);

  HANDLE inherited[3] = {in, out, err};
  DWORD inherited_count = 3;
  if (out == err) inherited_count = 2;  // a handle may appear in the list once
  SIZE_T list_size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<unsigned char> list_storage(list_size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_storage.data());
  if (!::InitializeProcThreadAttributeList(list, 1, 0, &list_size)) throw_spawn();
  struct ListGuard {
    LPPROC_THREAD_ATTRIBUTE_LIST list;
    ~ListGuard() { ::DeleteProcThreadAttributeList(list); }
  } guard{list};
  if (!::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                   inherited_count * sizeof(HANDLE), nullptr, nullptr)) {
    throw_spawn();
  }

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof(startup);
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = in;
  startup.StartupInfo.hStdOutput = out;
  startup.StartupInfo.hStdError = err;
  startup.lpAttributeList = list;

  Started started;
  if (with_job) {
    started.job.reset(::CreateJobObjectW(nullptr, nullptr));
    if (!started.job) throw_spawn();
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(started.job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
      throw_spawn();
    }
  }

  const std::wstring working_dir = request.working_dir ? request.working_dir->native() : std::wstring();
  PROCESS_INFORMATION info{};
  const DWORD flags =
      CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW | CREATE_SUSPENDED | extra_flags;
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, flags, environment.data(),
                        request.working_dir ? working_dir.c_str() : nullptr, &startup.StartupInfo, &info)) {
    throw_spawn();
  }
  started.process.reset(info.hProcess);
  UniqueHandle thread(info.hThread);
  if (started.job && !::AssignProcessToJobObject(started.job.get(), info.hProcess)) {
    const DWORD error = ::GetLastError();
    ::TerminateProcess(info.hProcess, 1);
    throw_spawn(error);
  }
  ::ResumeThread(thread.get());
  return started;
}

/// What the reader threads hand to the runner's thread. Shared, so that a reader still blocked on a stream
/// that a descendant holds open can outlive the run.
struct Exchange {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::pair<int, std::string>> chunks;
  bool open[2] = {false, false};
  bool exited = false;
};

void read_stream(std::shared_ptr<Exchange> exchange, UniqueHandle source, int index) {
  std::string buffer(65536, '\0');
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(source.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) || got == 0) break;
    std::lock_guard lock(exchange->mutex);
    exchange->chunks.emplace_back(index, buffer.substr(0, got));
    exchange->changed.notify_all();
  }
  std::lock_guard lock(exchange->mutex);
  exchange->open[index] = false;
  exchange->changed.notify_all();
}

void feed_stdin(UniqueHandle sink, std::string data) {
  std::string_view rest(data);
  while (!rest.empty()) {
    const DWORD chunk = rest.size() > (1u << 20) ? (1u << 20) : static_cast<DWORD>(rest.size());
    DWORD written = 0;
    if (!::WriteFile(sink.get(), rest.data(), chunk, &written, nullptr)) break;  // the child closed its input
    rest.remove_prefix(written);
  }
}

}  // namespace

ProcessResult run_process(const ProcessRequest& request) {
  const bool capture = request.streams == Streams::Capture;
  std::optional<Pipe> in_pipe;
  std::optional<Pipe> out_pipe;
  std::optional<Pipe> err_pipe;
  UniqueHandle null_in;
  UniqueHandle null_out;
  if (request.stdin_data) {
    in_pipe = make_pipe(true);
  } else {
    null_in = open_null(false);
  }
  if (capture) {
    out_pipe = make_pipe(false);
    err_pipe = make_pipe(false);
  } else {
    null_out = open_null(true);
  }
  const HANDLE child_in = in_pipe ? in_pipe->read.get() : null_in.get();
  const HANDLE child_out = out_pipe ? out_pipe->write.get() : null_out.get();
  const HANDLE child_err = err_pipe ? err_pipe->write.get() : null_out.get();

  const auto started_at = std::chrono::steady_clock::now();
  Started child = start(request, child_in, child_out, child_err, true, 0);

  // Our copies of the child's ends must go, or the end of the output would never arrive.
  null_in.reset();
  null_out.reset();
  std::thread writer;
  if (in_pipe) {
    in_pipe->read.reset();
    writer = std::thread(feed_stdin, std::move(in_pipe->write), *request.stdin_data);
  }
  auto exchange = std::make_shared<Exchange>();
  std::vector<std::thread> readers;
  if (capture) {
    out_pipe->write.reset();
    err_pipe->write.reset();
    exchange->open[0] = exchange->open[1] = true;
    readers.emplace_back(read_stream, exchange, std::move(out_pipe->read), 0);
    readers.emplace_back(read_stream, exchange, std::move(err_pipe->read), 1);
  }
  HANDLE process_for_watch = nullptr;
  ::DuplicateHandle(::GetCurrentProcess(), child.process.get(), ::GetCurrentProcess(), &process_for_watch, SYNCHRONIZE,
                    FALSE, 0);
  std::thread watcher([exchange, watched = UniqueHandle(process_for_watch)] {
    ::WaitForSingleObject(watched.get(), INFINITE);
    std::lock_guard lock(exchange->mutex);
    exchange->exited = true;
    exchange->changed.notify_all();
  });

  ProcessResult result;
  std::exception_ptr callback_error;
  bool killed = false;
  std::optional<std::chrono::steady_clock::time_point> give_up;  // after a kill or the exit, for descendants
  const std::function<void(std::string_view)>* callbacks[2] = {&request.on_stdout, &request.on_stderr};
  std::string* sinks[2] = {&result.stdout_text, &result.stderr_text};
  bool noted_exit = false;

  std::unique_lock lock(exchange->mutex);
  for (;;) {
    while (!exchange->chunks.empty()) {
      auto [index, chunk] = std::move(exchange->chunks.front());
      exchange->chunks.pop_front();
      lock.unlock();
      sinks[index]->append(chunk);
      if (*callbacks[index] && !callback_error) {
        // A throwing callback must not leave the child running or the threads unjoined: the run goes on to
        // its end without further callbacks, and the exception is rethrown afterwards.
        try {
          (*callbacks[index])(chunk);
        } catch (...) {
          callback_error = std::current_exception();
        }
      }
      lock.lock();
    }
    const bool streams_open = exchange->open[0] || exchange->open[1];
    if (exchange->exited && !noted_exit) {
      noted_exit = true;
      if (request.end_group_on_exit) ::TerminateJobObject(child.job.get(), 1);
      if (!give_up) give_up = std::chrono::steady_clock::now() + request.drain_after_exit;
    }
    if (exchange->exited && !streams_open) break;
    const auto now = std::chrono::steady_clock::now();
    if (give_up && now >= *give_up) {
      if (exchange->exited) break;
    }
    if (!killed && !exchange->exited && request.deadline && now >= started_at + *request.deadline) {
      ::TerminateJobObject(child.job.get(), 1);
      killed = true;
      result.timed_out = true;
      give_up = now + std::chrono::seconds(2);
      continue;
    }
    std::optional<std::chrono::steady_clock::time_point> wake = give_up;
    if (!killed && !exchange->exited && request.deadline) {
      const auto due = started_at + *request.deadline;
      wake = wake ? std::min(*wake, due) : due;
    }
    if (wake) {
      exchange->changed.wait_until(lock, *wake);
    } else {
      exchange->changed.wait(lock);
    }
  }
  lock.unlock();

  watcher.join();
  if (writer.joinable()) writer.join();
  // Readers still blocked on a stream that an escaped descendant holds are left to end on their own.
  for (auto& reader : readers) {
    bool open;
    {
      std::lock_guard guard(exchange->mutex);
      open = exchange->open[&reader == &readers[0] ? 0 : 1];
    }
    if (open) {
      reader.detach();
    } else {
      reader.join();
    }
  }
  if (callback_error) std::rethrow_exception(callback_error);
  DWORD code = 0;
  if (!killed && ::GetExitCodeProcess(child.process.get(), &code)) result.exit_code = static_cast<int>(code);
  return result;
}

void spawn_detached(const ProcessRequest& request) {
  UniqueHandle null_in = open_null(false);
  UniqueHandle null_out = open_null(true);
  // No job: the program outlives the runner (and the whole application) by design.
  start(request, null_in.get(), null_out.get(), null_out.get(), false, CREATE_NEW_PROCESS_GROUP);
}

}  // namespace velkor::platform
