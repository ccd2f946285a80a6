// The program's saving, as scripts/crash-safety kills it: real project_save calls through the command layer,
// one after another, of a real-sized mod whose every version is known, and a check of what a kill left.
//
//   projects_crash_driver init  WORK          creates WORK/project at version 0
//   projects_crash_driver save  WORK FIRST    saves versions FIRST, FIRST+1, ... until killed (prints "start N"),
//                                             every third one followed by a save that must be refused
//   projects_crash_driver check WORK          reopens the project and prints the counts of what is wrong
//
// LOCALAPPDATA is set to WORK/data, so the recents live there too.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <variant>

#include "base/base64.h"
#include "main/command_layer.h"
#include "platform/files.h"
#include "projects/mod_files.h"
#include "projects/staging.h"
#include "records/codec.h"
#include "records/json.h"
#include "records/mod_records.h"
#include "records/project_records.h"
#include "support/fake_app.h"

namespace fs = std::filesystem;
using namespace velkor;

namespace {

constexpr int kFiles = 48;  // 36 sources of about 3 kB and 12 images of about 4 kB: a mod of about 150 kB

// The file's path, and whether version `v` holds it (each version leaves some files out, so saves delete).
std::string file_path(int i) {
  if (i % 4 == 3) return "src/main/resources/assets/crash/textures/item/t" + std::to_string(i) + ".png";
  return "src/main/java/com/example/crash/group" + std::to_string(i % 5) + "/C" + std::to_string(i) + ".java";
}
bool holds(int v, int i) { return (i + v) % 9 != 0; }

// The bytes of file `i` at version `v`: they start with the version, and their length changes with it, so a
// partly written or mixed file never equals any version.
std::string file_bytes(int v, int i) {
  std::mt19937_64 rng(static_cast<std::uint64_t>(v) * 1000003u + static_cast<std::uint64_t>(i));
  std::string out = "v" + std::to_string(v) + ":" + std::to_string(i) + ":";
  if (i % 4 == 3) {
    const std::size_t size = 3500 + static_cast<std::size_t>(v % 97) * 11;
    while (out.size() < size) out.push_back(static_cast<char>(rng()));
  } else {
    const std::size_t size = 2800 + static_cast<std::size_t>(v % 89) * 7;
    while (out.size() < size) out += "public int f" + std::to_string(rng() % 100000) + "() { return 1; }\n";
  }
  return out;
}

records::GeneratedModPayload mod_at(int v) {
  records::GeneratedModPayload mod{"Crash Mod", "crashmod", "version " + std::to_string(v), {}};
  for (int i = 0; i < kFiles; ++i) {
    if (!holds(v, i)) continue;
    const std::string bytes = file_bytes(v, i);
    mod.files.push_back({file_path(i), i % 4 == 3 ? base::base64::encode(bytes) : bytes});
  }
  return mod;
}

// The version whose bytes these are at file `i`, when they equal that version's bytes exactly.
std::optional<int> version_of(int i, const std::string& bytes) {
  if (bytes.size() < 2 || bytes[0] != 'v') return std::nullopt;
  const std::size_t colon = bytes.find(':');
  if (colon == std::string::npos || colon > 12) return std::nullopt;
  const int v = std::atoi(bytes.substr(1, colon - 1).c_str());
  if (!holds(v, i) || file_bytes(v, i) != bytes) return std::nullopt;
  return v;
}

struct Reply {
  bool resolved = false;
  std::string text;
};

// One call through the command layer's dispatcher, waited for.
Reply call(const std::string& name, const std::string& args_json) {
  static testing::FakeApp app;
  static const auto state = std::make_shared<AppState>();
  auto promise = std::make_shared<std::promise<Reply>>();
  shell::Invocation invocation;
  invocation.command = name;
  invocation.args = json::parse(args_json);
  invocation.resolve = [promise](std::string text) { promise->set_value({true, std::move(text)}); };
  invocation.reject = [promise](std::string text) { promise->set_value({false, std::move(text)}); };
  auto reply = promise->get_future();
  if (!app::command_invoke_handler(std::move(invocation), app, state)) return {false, "unknown command " + name};
  return reply.get();
}

std::string payload_args(const std::string& payload_json) { return "{\"payload\":" + payload_json + "}"; }

int init(const fs::path& project) {
  records::DesktopProjectCreatePayload create;
  create.basePath = project.string();
  create.version = "1.21.11";
  create.loader = "Fabric";
  create.mod = mod_at(0);
  const Reply reply = call("project_create", payload_args(records::to_compact_json(create)));
  if (!reply.resolved) std::fprintf(stderr, "project_create failed: %s\n", reply.text.c_str());
  return reply.resolved ? 0 : 1;
}

int save(const fs::path& project, int first) {
  for (int v = first;; ++v) {
    records::DesktopProjectSavePayload payload;
    payload.path = project.string();
    payload.version = "1.21.11";
    payload.loader = "Fabric";
    payload.mod = mod_at(v);
    const std::string args = payload_args(records::to_compact_json(payload));
    // Unbuffered, so the script counts every save that started before the kill.
    const std::string line = "start " + std::to_string(v) + "\n";
    (void)!::write(1, line.data(), line.size());
    const Reply reply = call("project_save", args);
    if (!reply.resolved) {
      std::fprintf(stderr, "project_save failed: %s\n", reply.text.c_str());
      return 1;
    }
    // Every third save is followed by one the file system would refuse midway (its last file's name is too
    // long, or it needs a file as a folder): it must be refused and change nothing.
    if (v % 3 == 0) {
      const std::string manifest_before = platform::read_file(project / ".velkor" / "project.json");
      payload.mod = mod_at(v + 1);
      if (v % 2 == 0) {
        payload.mod.files.push_back({"src/" + std::string(300, 'n') + ".java", "x"});
      } else {
        payload.mod.files.push_back({file_path(0) + "/under-a-file.txt", "x"});
      }
      const Reply refused = call("project_save", payload_args(records::to_compact_json(payload)));
      if (refused.resolved || platform::read_file(project / ".velkor" / "project.json") != manifest_before) {
        std::fprintf(stderr, "a refused save %s\n", refused.resolved ? "was accepted" : "changed the manifest");
        return 1;
      }
      const std::string done = "refused " + std::to_string(v) + "\n";
      (void)!::write(1, done.data(), done.size());
    }
  }
}

std::size_t count_temporaries(const fs::path& folder) {
  std::size_t found = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (projects::is_temporary_name(name) || name.find(".tmp-") != std::string::npos) ++found;
  }
  return found;
}

int check(const fs::path& work, const fs::path& project) {
  std::size_t corrupt_manifests = 0, partial_files = 0, missing_files = 0, unreadable_snapshots = 0,
              corrupt_recents = 0, leftover_temporaries = 0, failed_opens = 0;
  std::map<std::string, int> index_of;
  for (int i = 0; i < kFiles; ++i) index_of[file_path(i)] = i;

  // What the kill left, read before anything finishes it: the manifest reads whole.
  try {
    records::from_json_text<records::DesktopLocalProjectManifest>(
        platform::read_file(project / ".velkor" / "project.json"));
  } catch (const base::Failure&) {
    ++corrupt_manifests;
  }
  std::error_code ec;
  for (auto it = fs::directory_iterator(project / ".velkor" / "snapshots", ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    if (projects::is_temporary_name(it->path().filename().string())) continue;
    try {
      records::from_json_text<records::DesktopLocalProjectSnapshot>(platform::read_file(it->path()));
    } catch (const base::Failure&) {
      ++unreadable_snapshots;
    }
  }
  const fs::path recents = work / "data" / "VelkorAI" / "projects" / "recent-projects.json";
  if (fs::exists(recents)) {
    try {
      records::from_json_text<records::DesktopRecentProjectsStore>(platform::read_file(recents));
    } catch (const base::Failure&) {
      ++corrupt_recents;
    }
  }

  // The next open (and a listing of the recents) must work, show exactly one saved version (every file of
  // it, nothing else), and leave no temporary anywhere.
  std::size_t mixed_opens = 0;
  const Reply opened = call(
      "project_open", payload_args(records::to_compact_json(records::DesktopProjectOpenPayload{project.string()})));
  if (!opened.resolved) {
    ++failed_opens;
  } else {
    try {
      const auto m = records::from_json_text<records::DesktopLocalProjectManifest>(opened.text);
      std::optional<int> version;
      for (const auto& file : m.mod.files) {
        const auto at = index_of.find(file.path);
        if (at == index_of.end()) continue;
        std::string bytes = file.content;
        if (at->second % 4 == 3) {
          auto decoded = base::base64::decode(file.content);
          bytes = std::holds_alternative<std::string>(decoded) ? std::get<std::string>(std::move(decoded)) : "";
        }
        if ((version = version_of(at->second, bytes))) break;
      }
      // The open answers the files in the managed list's order.
      std::vector<records::ModFilePayload> expected;
      if (version) expected = mod_at(*version).files;
      std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
      if (!version || m.mod.files != expected) ++mixed_opens;
    } catch (const base::Failure&) {
      ++mixed_opens;
    }
  }
  // After the open, every file the manifest lists is on disk and whole.
  try {
    const auto manifest = records::from_json_text<records::DesktopLocalProjectManifest>(
        platform::read_file(project / ".velkor" / "project.json"));
    for (const std::string& path : manifest.managedFiles) {
      const fs::path file = project / path;
      std::error_code file_ec;
      if (!fs::is_regular_file(file, file_ec)) {
        ++missing_files;
        continue;
      }
      const auto at = index_of.find(path);
      if (at == index_of.end() || !version_of(at->second, platform::read_file(file))) ++partial_files;
    }
  } catch (const base::Failure&) {
    ++failed_opens;
  }
  call("project_list_recent", "{}");
  leftover_temporaries = count_temporaries(project) + count_temporaries(recents.parent_path());

  std::printf(
      "corrupt_manifests %zu partial_files %zu missing_files %zu unreadable_snapshots %zu corrupt_recents %zu "
      "leftover_temporaries %zu failed_opens %zu mixed_opens %zu\n",
      corrupt_manifests, partial_files, missing_files, unreadable_snapshots, corrupt_recents, leftover_temporaries,
      failed_opens, mixed_opens);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s init|save|check WORK [FIRST]\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const fs::path work = fs::absolute(argv[2]);
  ::setenv("LOCALAPPDATA", (work / "data").c_str(), 1);
  const fs::path project = work / "project";
  if (mode == "init") return init(project);
  if (mode == "save" && argc == 4) return save(project, std::atoi(argv[3]));
  if (mode == "check") return check(work, project);
  std::fprintf(stderr, "usage: %s init|save|check WORK [FIRST]\n", argv[0]);
  return 2;
}
