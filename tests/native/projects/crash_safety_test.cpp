// Saves stopped between any two file steps (a forked child ends there, as a kill would end the program), hard
// links at a target, and the removal of what a stopped save left behind.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <functional>
#include <set>

#include "platform/file_steps.h"
#include "project_fixture.h"
#include "projects/commands.h"
#include "projects/manifest.h"
#include "projects/mod_files.h"
#include "projects/recents.h"
#include "projects/staging.h"
#include "records/codec.h"
#include "support/skip.h"

namespace velkor::projects {
namespace {

using testing::put_file;
using testing::read_bytes;
namespace fs = std::filesystem;

#ifndef _WIN32
constexpr int kStoppedStatus = 77;
int g_steps = 0;
int g_stop_at = -1;

void count_or_stop(platform::FileStep, const fs::path&) {
  if (++g_steps == g_stop_at) ::_exit(kStoppedStatus);
}
#endif

struct ChildEnd {
  bool stopped = false;  // ended at the chosen step
  int steps = 0;         // steps taken when it ran to the end
};

// Runs `work` in a child process that ends abruptly just before its `stop_at`-th changing file step (never,
// for -1), without unwinding or cleaning up anything, as a killed program would.
ChildEnd run_child(int stop_at, const std::function<void()>& work) {
#ifdef _WIN32
  // No fork: the tests that stop a save in a child are skipped by name on Windows (scripts/windows-tests).
  (void)stop_at;
  (void)work;
  throw std::runtime_error("a forked child is not available on Windows");
#else
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    g_steps = 0;
    g_stop_at = stop_at;
    platform::set_file_step_hook(count_or_stop);
    int status = 0;
    try {
      work();
    } catch (...) {
      status = 1;
    }
    platform::set_file_step_hook(nullptr);
    (void)!::write(fds[1], &g_steps, sizeof g_steps);
    ::_exit(status);
  }
  ::close(fds[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ChildEnd end;
  if (::read(fds[0], &end.steps, sizeof end.steps) != sizeof end.steps) end.steps = -1;
  ::close(fds[0]);
  EXPECT_TRUE(WIFEXITED(status));
  end.stopped = WIFEXITED(status) && WEXITSTATUS(status) == kStoppedStatus;
  if (!end.stopped) {
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save failed in the child";
  }
  return end;
#endif
}

// Every file below `folder` whose name is one of the writers' temporaries.
std::vector<std::string> temporaries_below(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (is_temporary_name(name) || name.find(".tmp-") != std::string::npos) found.push_back(entry.path().string());
  }
  return found;
}

records::GeneratedModPayload version_one() {
  return {"Crash", "crash", "", {{"a.txt", "a1"}, {"dir/b.png", "AAEC"}, {"gone/x.txt", "gone"}, {"link.txt", "l1"}}};
}
records::GeneratedModPayload version_two() {
  return {
      "Crash", "crash", "", {{"a.txt", "a2 longer"}, {"dir/b.png", "AAE="}, {"new/c.txt", "c2"}, {"link.txt", "l2"}}};
}

class CrashSafety : public testing::ProjectFixture {
 protected:
  // A project saved at version one, with `link.txt` a hard link to a file outside the project.
  fs::path fresh_project(const std::string& name) {
    const fs::path project = root_ / name;
    records::DesktopProjectCreatePayload create;
    create.basePath = project.string();
    create.version = "1.21";
    create.loader = "Fabric";
    create.mod = version_one();
    project_create(create);
    fs::remove(project / "link.txt");
    put_file(outside_, "outside bytes");
    fs::create_hard_link(outside_, project / "link.txt");
    return project;
  }

  records::DesktopProjectSavePayload save_of(const fs::path& project, const records::GeneratedModPayload& mod) {
    records::DesktopProjectSavePayload save;
    save.path = project.string();
    save.version = "1.21";
    save.loader = "Fabric";
    save.mod = mod;
    return save;
  }

  // The page's save of `mod` into a project it has just opened: each file with its base, and the files of version
  // one the mod no longer has as removed (what else the folder holds the page keeps, and so does the folder).
  records::DesktopProjectSavePayload based_save_of(const fs::path& project, const records::GeneratedModPayload& mod) {
    const OpenedProject opened = open_project({project.string()});
    records::DesktopProjectSavePayload save = save_of(project, mod);
    save.fileBases = opened.folder.bases;
    save.removedFiles.emplace();
    const auto one = version_one();
    for (const auto& [path, base] : opened.folder.bases) {
      const auto named = [&](const records::GeneratedModPayload& in) {
        return std::any_of(in.files.begin(), in.files.end(), [&](const auto& f) { return f.path == path; });
      };
      if (named(one) && !named(mod)) save.removedFiles->emplace(path, base);
    }
    return save;
  }

  fs::path outside_ = root_ / "outside.txt";
};

TEST_F(CrashSafety, SaveStoppedAtEveryStepLeavesAWholeProject) {
  VELKOR_SKIP_ON_WINDOWS("each stopped save runs in a forked child");
  const auto one = version_one();
  const auto two = version_two();
  // Each version as an open answers it (link.txt of version one is the hard link's outside bytes).
  const std::vector<records::ModFilePayload> opened_one = {
      {"a.txt", "a1"}, {"dir/b.png", "AAEC"}, {"gone/x.txt", "gone"}, {"link.txt", "outside bytes"}};
  const std::vector<records::ModFilePayload> opened_two = {
      {"a.txt", "a2 longer"}, {"dir/b.png", "AAE="}, {"link.txt", "l2"}, {"new/c.txt", "c2"}};
  const std::vector<std::string> one_list = {"a.txt", "dir/b.png", "gone/x.txt", "link.txt"};
  const std::vector<std::string> two_list = {"a.txt", "dir/b.png", "link.txt", "new/c.txt"};
  // The first save of all makes the data folder's journal key; the steps counted are those of every save after.
  project_save(save_of(fresh_project("first"), two));
  // Both forms of the save: the one that writes every file, and the page's, which knows each file's base (its
  // project is opened first, so its manifest holds version one as the folder does).
  records::GeneratedModPayload one_as_opened = one;
  one_as_opened.files = opened_one;
  for (const bool based : {false, true}) {
    SCOPED_TRACE(based ? "a save that knows the bases" : "a save that writes every file");
    const auto save_for = [&](const fs::path& project) {
      return based ? based_save_of(project, two) : save_of(project, two);
    };
    const fs::path probe = fresh_project(based ? "probe-based" : "probe");
    auto probe_save = save_for(probe);
    const ChildEnd whole = run_child(-1, [&] { project_save(probe_save); });
    ASSERT_FALSE(whole.stopped);
    ASSERT_GT(whole.steps, 10);

    for (int stop_at = 1; stop_at <= whole.steps + 1; ++stop_at) {
      SCOPED_TRACE("stopped before step " + std::to_string(stop_at) + " of " + std::to_string(whole.steps));
      const fs::path project = fresh_project((based ? "b" : "p") + std::to_string(stop_at));
      auto save = save_for(project);
      const ChildEnd end = run_child(stop_at, [&] { project_save(save); });
      EXPECT_EQ(end.stopped, stop_at <= whole.steps);

      // What the stop left: the manifest and every snapshot read whole.
      const auto m = read_project_manifest(project.string());
      EXPECT_TRUE(m.mod == (based ? one_as_opened : one) || m.mod == two);
      // A hard link at a target is replaced, never written through.
      EXPECT_EQ(read_bytes(outside_), "outside bytes");
      for (const auto& entry : fs::directory_iterator(project / ".velkor/snapshots")) {
        EXPECT_NO_THROW(records::from_json_text<records::DesktopLocalProjectSnapshot>(read_bytes(entry.path())))
            << entry.path();
      }
      if (fs::exists(recents_file())) {
        EXPECT_NO_THROW(records::from_json_text<records::DesktopRecentProjectsStore>(read_bytes(recents_file())));
      }

      // The next open shows exactly one saved version, on disk as in its answer, and leaves no temporary.
      const auto opened = project_open({project.string()});
      const bool is_one = opened.mod.files == opened_one;
      EXPECT_TRUE(is_one || opened.mod.files == opened_two) << "a mix of two versions";
      EXPECT_EQ(opened.managedFiles, is_one ? one_list : two_list);
      EXPECT_EQ(read_project_files(project, {}).value(), is_one ? opened_one : opened_two);
      EXPECT_EQ(temporaries_below(project), std::vector<std::string>{});
      EXPECT_FALSE(fs::exists(project / ".velkor/.save-journal.json"));
      EXPECT_EQ(temporaries_below(recents_file().parent_path()), std::vector<std::string>{});
    }
  }
}

TEST_F(CrashSafety, HardLinkedTargetKeepsTheOutsideBytes) {
  const fs::path project = fresh_project("p");
  project_save(save_of(project, version_two()));
  EXPECT_EQ(read_bytes(outside_), "outside bytes");
  EXPECT_EQ(read_bytes(project / "link.txt"), "l2");
  EXPECT_EQ(fs::hard_link_count(outside_), 1u);
  EXPECT_FALSE(fs::exists(project / "gone"));  // stale files still go, after the manifest
}

TEST_F(CrashSafety, LeftoversOfAStoppedSaveAreRemovedByTheNextSaveOrOpen) {
  const fs::path project = fresh_project("p");
  const std::vector<std::string> leftovers = {".velkor/.write-0123abcd-0123-4567-89ab-0123456789ab.tmp"};
  // Names close to the patterns are someone else's and stay.
  const std::vector<std::string> kept = {".velkor/.write-x.tmp", ".velkor/.project.json.tmp-ABCDEFGHIJ01",
                                         ".velkor/.sync.json.tmp-abcdefghij01",
                                         "dir/.write-0123abcd-0123-4567-89ab-0123456789ab.tmp"};
  const auto plant = [&] {
    for (const auto& name : leftovers) put_file(project / name, "partial");
    for (const auto& name : kept) put_file(project / name, "kept");
  };
  const auto check = [&](const char* after) {
    for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(project / name)) << name << " after " << after;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(project / name)) << name << " after " << after;
  };
  plant();
  project_open({project.string()});
  check("open");
  plant();
  project_save(based_save_of(project, version_two()));
  check("save");

  const fs::path recents_leftover = recents_file().parent_path() / ".recent-projects.json.tmp-0123456789ab";
  put_file(recents_leftover, "{");
  project_list_recent();
  EXPECT_FALSE(fs::exists(recents_leftover));
  put_file(recents_leftover, "{");
  remember_recent_workspace("/ws");
  EXPECT_FALSE(fs::exists(recents_leftover));
}

}  // namespace
}  // namespace velkor::projects
