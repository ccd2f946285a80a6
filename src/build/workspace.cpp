#include "build/workspace.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "base/ascii.h"
#include "base/failure.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "base/windows_command_line.h"
#include "build/gradle_template.h"
#include "platform/files.h"
#include "platform/folder_handle.h"
#include "platform/system_error.h"
#include "platform/system_folder.h"
#include "projects/mod_file_rules.h"

namespace velkor::build {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail_with(const std::error_code& error) { throw base::Failure(error.message()); }

bool is_safe_name_char(char c) { return base::ascii_is_alnum(c) || c == '-' || c == '_' || c == '.'; }

// The folder part and the name of a normalised path, the empty and "." components at its end dropped (those in
// the folder part FolderHandle::open_folder steps over); an empty name when the path names no file.
std::pair<std::string_view, std::string_view> folder_and_name(std::string_view path) {
  for (;;) {
    if (path.ends_with('/')) {
      path.remove_suffix(1);
    } else if (path.ends_with("/.")) {
      path.remove_suffix(2);
    } else if (path == ".") {
      path = {};
    } else {
      break;
    }
  }
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {{}, path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

std::string safe_modid(std::string_view modid) {
  const std::string_view trimmed = base::trim_white_space(modid);
  if (trimmed.empty()) return "mod";
  std::string out;
  out.reserve(trimmed.size());
  std::size_t pos = 0;
  while (pos < trimmed.size()) {
    const base::Utf8Sequence seq = base::decode_utf8_at(trimmed, pos);
    out.push_back(seq.length == 1 && is_safe_name_char(trimmed[pos]) ? trimmed[pos] : '_');
    pos += seq.length;
  }
  return out;
}

std::string workspace_folder_name(std::string_view prefix, std::string_view modid, std::string_view uuid) {
  return std::string(prefix) + "-" + safe_modid(modid) + "-" + std::string(uuid);
}

void write_workspace_files(const fs::path& workspace, const std::vector<records::ModFilePayload>& files) {
  // Every path is checked before the first write.
  std::vector<std::string> paths;
  paths.reserve(files.size());
  for (const auto& file : files) paths.push_back(projects::sanitize_relative_path(file.path));
  // Each place is reached from the workspace's own handle one component at a time, so nothing is written
  // through a link.
  const platform::FolderHandle top = platform::FolderHandle::open_root(workspace);
  std::unordered_map<std::string_view, platform::FolderHandle> folders;
  std::string bytes;  // a Base64 content decoded into one buffer that every file reuses
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto [folder_path, name] = folder_and_name(paths[i]);
    if (name.empty()) throw base::Failure(platform::system_error_text(EISDIR));
    auto folder = folders.find(folder_path);
    if (folder == folders.end()) {
      try {
        folder = folders.emplace(folder_path, top.open_folder(folder_path, true)).first;
      } catch (const platform::FileError& error) {
        if (platform::is_refused_link(error)) throw base::Failure("Caminho inseguro detectado: " + files[i].path);
        throw;
      }
    }
    std::string_view written = files[i].content;
    if (projects::travels_as_base64(paths[i], written)) {
      projects::binary_content::decode_into(written, bytes, files[i].path);
      written = bytes;
    }
    const bool executable = projects::is_script(paths[i], written);
    try {
      folder->second.write_new_file(name, written, executable);
    } catch (const platform::FileError&) {
      // The mod names this file twice (the later content is the one written), or names a folder of its own.
      const platform::EntryKind there = folder->second.kind(name);
      if (there == platform::EntryKind::Folder) throw base::Failure(platform::system_error_text(EISDIR));
      if (there != platform::EntryKind::File) throw;
      folder->second.remove_file(name);
      folder->second.write_new_file(name, written, executable);
    }
  }
}

void write_gradle_wrapper_files(const fs::path& workspace) {
  const auto template_files = gradle_wrapper_template();
  struct Target {
    std::string_view template_name;
    fs::path relative;
  };
  const Target targets[] = {{"gradlew", "gradlew"},
                            {"gradlew.bat", "gradlew.bat"},
                            {"gradle-wrapper.jar", fs::path("gradle") / "wrapper" / "gradle-wrapper.jar"}};
  for (const Target& target : targets) {
    const fs::path destination = workspace / target.relative;
    if (platform::metadata_readable(destination)) continue;  // the mod's own file wins
    for (const TemplateFile& file : template_files) {
      if (file.name != target.template_name) continue;
      platform::create_folders(destination.parent_path());
      platform::write_whole_file(destination, file.bytes);
      if (file.executable) {
        std::error_code error;
        fs::permissions(destination, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add, error);
      }
    }
  }
  const fs::path properties = workspace / "gradle" / "wrapper" / "gradle-wrapper.properties";
  if (!platform::metadata_readable(properties)) {
    platform::create_folders(properties.parent_path());
    platform::write_whole_file(properties, kGradleWrapperProperties);
  }
}

GradleCommand posix_gradle_command(const std::vector<std::string>& tasks) {
  // The shell by its absolute path, so nothing on PATH or in the workspace stands in for it.
  GradleCommand command{"/bin/sh", {"gradlew"}};
  command.args.insert(command.args.end(), tasks.begin(), tasks.end());
  return command;
}

std::string WindowsCommand::command_line() const { return base::windows_command_line(program, args); }

WindowsCommand windows_gradle_command(std::string_view system_folder, const std::vector<std::string>& tasks) {
  std::string folder(system_folder);
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  WindowsCommand command{folder + "\\cmd.exe", {"/d", "/s", "/c", "gradlew.bat"}};
  command.args.insert(command.args.end(), tasks.begin(), tasks.end());
  return command;
}

std::string gradle_opts(std::string_view user_options) {
  const std::string_view own = base::trim_white_space(user_options);
  std::string options;
  if (!own.empty()) options.append(own).push_back(' ');
  options.append(kGradleUtf8Options);
  return options;
}

platform::ProcessRequest gradle_request(const fs::path& workspace, const std::vector<std::string>& tasks,
                                        const std::string& java_home, const fs::path& gradle_home,
                                        std::chrono::milliseconds deadline) {
  platform::ProcessRequest request;
  if (const std::optional<fs::path> system = platform::windows_system_folder()) {
    WindowsCommand command = windows_gradle_command(base::path_text(*system), tasks);
    request.program = base::text_path(command.program);
    request.args = std::move(command.args);
  } else {
    GradleCommand command = posix_gradle_command(tasks);
    request.program = std::move(command.program);
    request.args = std::move(command.args);
  }
  request.working_dir = workspace;
  const char* user_options = std::getenv("GRADLE_OPTS");
  request.env_set = {{"JAVA_HOME", java_home},
                     {"GRADLE_USER_HOME", gradle_home.string()},
                     {"GRADLE_OPTS", gradle_opts(user_options ? user_options : "")}};
  request.deadline = deadline;
  request.streams = platform::Streams::Capture;
  request.end_group_on_exit = true;
  return request;
}

std::string gradle_log_text(std::string_view stdout_text, std::string_view stderr_text) {
  std::string log;
  const std::string_view out = base::trim_white_space_end(stdout_text);
  const std::string_view err = base::trim_white_space_end(stderr_text);
  log.reserve(out.size() + err.size() + 48);
  log.append("===== STDOUT =====\n").append(out).append("\n\n===== STDERR =====\n").append(err).append("\n");
  return log;
}

std::optional<fs::path> write_gradle_log(const fs::path& logs, std::string_view label, std::string_view stdout_text,
                                         std::string_view stderr_text) {
  try {
    platform::create_folders(logs);
    const fs::path file = logs / ("gradle-build-" + std::string(label) + ".log");
    platform::write_whole_file(file, gradle_log_text(stdout_text, stderr_text));
    return file;
  } catch (const base::Failure&) {
    return std::nullopt;
  }
}

JarChoice choose_jar(const fs::path& libs) {
  std::vector<JarChoice> candidates;
  std::error_code error;
  fs::directory_iterator it(libs, error);
  // Gradle ended well without writing the folder: say so, and where the jar was looked for, in the user's
  // words rather than the system's.
  if (error) {
    const std::string folder = base::path_text(libs);
    const std::string why =
        error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory
            ? "o Gradle terminou sem erro, mas não criou a pasta " + folder + "."
        : error == std::errc::permission_denied
            ? "a pasta " + folder + " não pôde ser lida por falta de permissão."
            : "a pasta " + folder + " não pôde ser lida (erro do sistema " + std::to_string(error.value()) + ").";
    throw base::Failure("O build não gerou o .jar: " + why);
  }
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) fail_with(error);
    std::error_code status_error;
    if (!fs::is_regular_file(it->path(), status_error)) continue;
    std::string name = base::path_text(it->path().filename());
    const std::string lower = base::ascii_lower(name);
    if (!lower.ends_with(".jar") || lower.ends_with("-sources.jar") || lower.ends_with("-javadoc.jar") ||
        lower.ends_with("-dev.jar")) {
      continue;
    }
    candidates.push_back({std::move(name), it->path()});
  }
  if (error) fail_with(error);
  if (candidates.empty()) throw base::Failure("Build concluído, mas nenhum .jar foi encontrado em build/libs.");
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const JarChoice& a, const JarChoice& b) { return a.file_name.size() < b.file_name.size(); });
  return std::move(candidates.front());
}

fs::path with_jar_extension(const fs::path& path) {
  fs::path result = path;
  while (result.has_relative_path() && result.filename().empty()) result = result.parent_path();
  std::string name = result.filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot != 0 && name != "..") {
    if (base::ascii_iequals(std::string_view(name).substr(dot + 1), "jar")) return result;
    name = name.substr(0, dot + 1) + "jar";
  } else {
    name += ".jar";
  }
  return result.parent_path() / name;
}

fs::path resolve_jar_output_path(const std::optional<std::string>& output_path, const fs::path& default_folder,
                                 std::string_view file_name) {
  const fs::path name = base::text_path(file_name);
  fs::path result;
  const std::string_view trimmed = output_path ? base::trim_white_space(*output_path) : std::string_view{};
  if (!trimmed.empty()) {
    result = base::text_path(trimmed);
    std::error_code error;
    if (fs::is_directory(result, error)) result /= name;
  } else {
    result = default_folder / name;
  }
  return with_jar_extension(result);
}

void save_jar(const fs::path& target, std::string_view bytes) {
  if (target.has_parent_path()) platform::create_folders(target.parent_path());
  platform::replace_file(target, bytes);
}

}  // namespace velkor::build
