// Watching a folder tree: what other programs do in it reaches the listener as relative paths, folders made
// later included, skipped folders left out, and nothing after the watch has stopped. Every wait has a deadline;
// what must not be reported is checked against a later change that must be.
#include "platform/folder_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "base/path_text.h"
#include "platform/files.h"
#include "support/skip.h"
#include "support/temp_folder.h"

namespace velkor::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::write_bytes;
using Paths = std::set<std::string>;

constexpr auto kDeadline = 20s;

// What a watch's listener received, and waiting for it.
class Recorder {
 public:
  FolderWatch::Listener listener() {
    return [this](FolderChanges changes) {
      const std::lock_guard lock(mutex_);
      for (std::size_t i = 0; i < changes.paths.size(); ++i) {
        const std::string& path = changes.paths[i];
        if (path.empty() || path.front() == '/' || path.back() == '/' || path.find('\\') != std::string::npos) {
          faults_.push_back("not a relative path: '" + path + "'");
        }
        if (i > 0 && !(changes.paths[i - 1] < path)) faults_.push_back("out of order or twice: " + path);
        seen_.insert(path);
      }
      overflowed_ = overflowed_ || changes.overflow;
      calls_.push_back(std::move(changes));
      changed_.notify_all();
    };
  }

  /// Waits until every one of `expected` has been reported (at most kDeadline); false when one was not.
  bool saw(const Paths& expected) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(
        lock, kDeadline, [&] { return std::includes(seen_.begin(), seen_.end(), expected.begin(), expected.end()); });
  }
  bool saw_overflow() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kDeadline, [&] { return overflowed_; });
  }
  Paths seen() {
    const std::lock_guard lock(mutex_);
    return seen_;
  }
  std::vector<FolderChanges> calls() {
    const std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<std::string> faults() {
    const std::lock_guard lock(mutex_);
    return faults_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  Paths seen_;
  bool overflowed_ = false;
  std::vector<FolderChanges> calls_;
  std::vector<std::string> faults_;
};

// A watched folder "tree" with a folder "outside" beside it, for what comes in and goes out.
struct Place {
  testing::TempFolder dir;
  fs::path tree = dir / "tree";
  fs::path outside = dir / "outside";
  Place() {
    fs::create_directories(tree);
    fs::create_directories(outside);
  }
};

TEST(FolderWatch, FilesCreatedWrittenRemovedRenamedAndChangedAreReported) {
  Place place;
  const fs::path& tree = place.tree;
  write_bytes(place.outside / "in.txt", "from outside");
  Recorder recorder;
  const FolderWatch watch(tree, nullptr, recorder.listener(), 50ms);
  struct Step {
    const char* what;
    std::function<void()> act;
    Paths expected;
  };
  const std::vector<Step> steps = {
      {"created", [&] { write_bytes(tree / "a.txt", "new"); }, {"a.txt"}},
      {"created in a new folder", [&] { write_bytes(tree / "sub/b.txt", "new"); }, {"sub", "sub/b.txt"}},
      {"written",
       [&] { std::ofstream(tree / "sub/b.txt", std::ios::app | std::ios::binary) << "more"; },
       {"sub/b.txt"}},
      {"renamed inside the tree", [&] { fs::rename(tree / "a.txt", tree / "sub/c.txt"); }, {"a.txt", "sub/c.txt"}},
      {"moved out of the tree", [&] { fs::rename(tree / "sub/b.txt", place.outside / "b.txt"); }, {"sub/b.txt"}},
      {"moved into the tree", [&] { fs::rename(place.outside / "in.txt", tree / "in.txt"); }, {"in.txt"}},
      {"removed", [&] { fs::remove(tree / "sub/c.txt"); }, {"sub/c.txt"}},
      {"attributes changed",
       [&] { fs::permissions(tree / "in.txt", fs::perms::owner_write, fs::perm_options::remove); },
       {"in.txt"}},
      {"a name that is not ASCII",
       [&] { write_bytes(tree / base::text_path("sub/m\xc3\xa9todo.json"), "{}"); },
       {"sub/m\xc3\xa9todo.json"}},
  };
  Paths all;
  for (const auto& step : steps) {
    step.act();
    EXPECT_TRUE(recorder.saw(step.expected)) << step.what;
    all.insert(step.expected.begin(), step.expected.end());
  }
  EXPECT_EQ(recorder.seen(), all);
  EXPECT_EQ(recorder.faults(), std::vector<std::string>{});
  fs::permissions(tree / "in.txt", fs::perms::owner_write, fs::perm_options::add);
}

// Wine's ReadDirectoryChangesW (inotify below) adds a watch only for a folder made below the root after the
// watch began, and a folder keeps the name it had then.
constexpr const char* kWineSubtree =
    "Wine watches only the folders made below the root after the watch began, under their first name";

TEST(FolderWatch, FoldersThatWereThereBeforeAreWatched) {
  VELKOR_SKIP_UNDER_WINE(kWineSubtree);
  Place place;
  const fs::path& tree = place.tree;
  write_bytes(tree / "src/main/java/Mod.java", "class Mod {}");
  write_bytes(tree / "src/main/resources/en_us.json", "{}");
  Recorder recorder;
  const FolderWatch watch(tree, nullptr, recorder.listener(), 50ms);
  std::ofstream(tree / "src/main/resources/en_us.json", std::ios::trunc | std::ios::binary) << R"({"a": "b"})";
  write_bytes(tree / "src/main/java/Other.java", "class Other {}");
  fs::remove(tree / "src/main/java/Mod.java");
  EXPECT_TRUE(recorder.saw({"src/main/resources/en_us.json", "src/main/java/Other.java", "src/main/java/Mod.java"}));
  EXPECT_EQ(recorder.seen(),
            (Paths{"src/main/java/Mod.java", "src/main/java/Other.java", "src/main/resources/en_us.json"}));
}

TEST(FolderWatch, AFolderMadeOrMovedInIsReportedWithEverythingInIt) {
  Place place;
  const fs::path& tree = place.tree;
  write_bytes(place.outside / "pack/x", "x");
  write_bytes(place.outside / "pack/deep/y", "y");
  Recorder recorder;
  const FolderWatch watch(tree, nullptr, recorder.listener(), 50ms);
  // Made at once: the files land before the watch can have reached their folders.
  write_bytes(tree / "new/f1", "1");
  write_bytes(tree / "new/a/f2", "2");
  write_bytes(tree / "new/a/b/f3", "3");
  EXPECT_TRUE(recorder.saw({"new", "new/f1", "new/a", "new/a/f2", "new/a/b", "new/a/b/f3"}));
  write_bytes(tree / "new/a/b/later", "watched by now");
  EXPECT_TRUE(recorder.saw({"new/a/b/later"}));

  fs::rename(place.outside / "pack", tree / "pack");
  EXPECT_TRUE(recorder.saw({"pack", "pack/x", "pack/deep", "pack/deep/y"}));
  fs::rename(tree / "pack", tree / "renamed");
  EXPECT_TRUE(recorder.saw({"pack", "renamed", "renamed/x", "renamed/deep", "renamed/deep/y"}));
  EXPECT_EQ(recorder.faults(), std::vector<std::string>{});
}

TEST(FolderWatch, AFolderMovedInRenamedOrMovedOutIsFollowedByItsName) {
  VELKOR_SKIP_UNDER_WINE(kWineSubtree);
  Place place;
  const fs::path& tree = place.tree;
  write_bytes(place.outside / "pack/deep/y", "y");
  Recorder recorder;
  const FolderWatch watch(tree, nullptr, recorder.listener(), 50ms);
  fs::rename(place.outside / "pack", tree / "pack");
  EXPECT_TRUE(recorder.saw({"pack/deep/y"}));
  write_bytes(tree / "pack/deep/in", "moved in and watched");
  EXPECT_TRUE(recorder.saw({"pack/deep/in"}));
  fs::rename(tree / "pack", tree / "renamed");
  write_bytes(tree / "renamed/deep/z", "under its new name");
  EXPECT_TRUE(recorder.saw({"renamed/deep/z"}));
  // Gone out of the tree: what happens to it there is nobody's business here.
  fs::rename(tree / "renamed", place.outside / "gone");
  write_bytes(place.outside / "gone/deep/w", "outside");
  write_bytes(tree / "marker", "after it");
  EXPECT_TRUE(recorder.saw({"marker"}));
  const Paths seen = recorder.seen();
  for (const char* never : {"renamed/deep/w", "pack/deep/w", "gone/deep/w", "deep/w"}) {
    EXPECT_EQ(seen.count(never), 0u) << never;
  }
  EXPECT_EQ(seen.count("pack/deep/z"), 0u);
}

TEST(FolderWatch, SkippedFoldersAreNeitherWatchedNorReported) {
  Place place;
  const fs::path& tree = place.tree;
  write_bytes(tree / "build/out/A.class", "there before");
  write_bytes(tree / "src/build/x", "there before");
  std::mutex mutex;
  std::vector<std::string> asked;
  const SkipFolder skip = [&](std::string_view folder) {
    const std::lock_guard lock(mutex);
    asked.emplace_back(folder);
    return folder == "build" || folder.ends_with("/build");
  };
  Recorder recorder;
  const FolderWatch watch(tree, skip, recorder.listener(), 50ms);
  write_bytes(tree / "build/out/B.class", "skipped");
  write_bytes(tree / "src/build/y", "skipped");
  fs::remove(tree / "build/out/A.class");
  write_bytes(tree / "lib/build/z", "a skipped folder inside a new one");
  fs::create_directories(tree / "build2");
  write_bytes(tree / "marker", "after them");
  EXPECT_TRUE(recorder.saw({"marker", "lib", "build2"}));
  EXPECT_EQ(recorder.seen(), (Paths{"build2", "lib", "marker"}));
  const std::lock_guard lock(mutex);
  for (const auto& folder : asked) {
    EXPECT_FALSE(folder.empty());
    EXPECT_FALSE(folder.starts_with("build/") || folder.find("/build/") != std::string::npos)
        << "asked about " << folder << ", below a skipped folder";
  }
}

TEST(FolderWatch, LinksAreReportedButNeverFollowed) {
  VELKOR_SKIP_UNDER_WINE("Wine cannot create symbolic links");
  Place place;
  const fs::path& tree = place.tree;
  fs::create_directory_symlink(place.outside, tree / "before");
  Recorder recorder;
  const FolderWatch watch(tree, nullptr, recorder.listener(), 50ms);
  fs::create_directory_symlink(place.outside, tree / "after");
  EXPECT_TRUE(recorder.saw({"after"}));
  write_bytes(place.outside / "x", "seen through the links only");
  fs::create_directories(place.outside / "deeper");
  write_bytes(tree / "marker", "after it");
  EXPECT_TRUE(recorder.saw({"marker"}));
  EXPECT_EQ(recorder.seen(), (Paths{"after", "marker"}));
}

TEST(FolderWatch, TheRootRemovedSaysOverflow) {
  VELKOR_SKIP_UNDER_WINE("Wine does not report the removal of the watched folder itself");
  Place place;
  write_bytes(place.tree / "sub/file", "x");
  Recorder recorder;
  const FolderWatch watch(place.tree, nullptr, recorder.listener(), 50ms);
  fs::remove_all(place.tree);
  EXPECT_TRUE(recorder.saw_overflow());
}

TEST(FolderWatch, ABurstOfWritesReachesTheListenerInOneCall) {
  Place place;
  Recorder recorder;
  const FolderWatch watch(place.tree, nullptr, recorder.listener(), 400ms);
  Paths expected;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 40; ++i) {
      const std::string name = "f" + std::to_string(i) + ".json";
      write_bytes(place.tree / name, "round " + std::to_string(round));
      expected.insert(name);
    }
  }
  ASSERT_TRUE(recorder.saw(expected));
  const auto calls = recorder.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].paths, std::vector<std::string>(expected.begin(), expected.end()));
  EXPECT_FALSE(calls[0].overflow);
}

TEST(FolderWatch, ALongWriteIsReportedOnceWhenItEnds) {
  Place place;
  Recorder recorder;
  const FolderWatch watch(place.tree, nullptr, recorder.listener(), 300ms);
  {
    std::ofstream out(place.tree / "big.bin", std::ios::binary);
    const std::string chunk(64 * 1024, 'x');
    // Longer than a batch may gather, without a pause as long as the settle time.
    const auto until = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < until) {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      out.flush();
      std::this_thread::sleep_for(5ms);
    }
    // Nothing of it may have been reported while it was written.
    EXPECT_EQ(recorder.seen().count("big.bin"), 0u);
  }
  EXPECT_TRUE(recorder.saw({"big.bin"}));
  write_bytes(place.tree / "after", "marker");
  EXPECT_TRUE(recorder.saw({"after"}));
  int reports = 0;
  for (const auto& call : recorder.calls()) {
    reports += static_cast<int>(std::count(call.paths.begin(), call.paths.end(), "big.bin"));
  }
  EXPECT_EQ(reports, 1);
}

// Ends a watch on a thread of its own; false when that took longer than `limit` (the thread is then left
// behind with the watch, so that a hanging stop fails the test instead of hanging it).
bool stops_within(std::unique_ptr<FolderWatch> watch, std::chrono::milliseconds limit) {
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  std::thread([watch = std::move(watch), done]() mutable {
    watch.reset();
    done->set_value();
  }).detach();
  return finished.wait_for(limit) == std::future_status::ready;
}

TEST(FolderWatch, StopsAtOnceAndNeverCallsAgain) {
  Place place;
  auto stopped = std::make_shared<Recorder>();
  auto watch = std::make_unique<FolderWatch>(place.tree, nullptr, stopped->listener(), 1000ms);
  write_bytes(place.tree / "pending.txt", "due only in a second");
  // Well before the batch is due.
  EXPECT_TRUE(stops_within(std::move(watch), 500ms));
  Recorder marker;
  const FolderWatch witness(place.tree, nullptr, marker.listener(), 10ms);
  write_bytes(place.tree / "after.txt", "after the stop");
  EXPECT_TRUE(marker.saw({"after.txt"}));
  EXPECT_EQ(stopped->calls().size(), 0u);
}

TEST(FolderWatch, StoppingWaitsForTheListenerThatRuns) {
  Place place;
  std::atomic<bool> entered{false};
  std::atomic<bool> left{false};
  auto watch = std::make_unique<FolderWatch>(
      place.tree, nullptr,
      [&](FolderChanges) {
        entered = true;
        std::this_thread::sleep_for(300ms);
        left = true;
      },
      10ms);
  write_bytes(place.tree / "a", "a");
  const auto until = std::chrono::steady_clock::now() + kDeadline;
  while (!entered && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(entered);
  watch.reset();
  EXPECT_TRUE(left);
}

TEST(FolderWatch, TheListenerMayEndItsOwnWatch) {
  Place place;
  std::mutex mutex;
  std::unique_ptr<FolderWatch> watch;
  std::atomic<int> calls{0};
  {
    const std::lock_guard lock(mutex);
    watch = std::make_unique<FolderWatch>(
        place.tree, nullptr,
        [&](FolderChanges) {
          ++calls;
          const std::lock_guard inner(mutex);
          watch.reset();
        },
        10ms);
  }
  Recorder marker;
  const FolderWatch witness(place.tree, nullptr, marker.listener(), 10ms);
  write_bytes(place.tree / "first", "1");
  EXPECT_TRUE(marker.saw({"first"}));
  const auto until = std::chrono::steady_clock::now() + kDeadline;
  while (calls == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  write_bytes(place.tree / "second", "2");
  EXPECT_TRUE(marker.saw({"second"}));
  EXPECT_EQ(calls, 1);
  const std::lock_guard lock(mutex);
  EXPECT_EQ(watch, nullptr);
}

TEST(FolderWatch, ARootThatCannotBeWatchedIsRefused) {
  testing::TempFolder dir;
  write_bytes(dir / "file", "not a folder");
  struct Case {
    fs::path root;
    int code;
  };
  for (const auto& c :
       {Case{dir / "missing", ENOENT}, Case{dir / "missing/below", ENOENT}, Case{dir / "file", ENOTDIR}}) {
    try {
      FolderWatch watch(c.root, nullptr, [](FolderChanges) {});
      ADD_FAILURE() << c.root << " was watched";
    } catch (const FileError& error) {
      EXPECT_EQ(error.code(), c.code) << c.root << ": " << error.what();
      EXPECT_STRNE(error.what(), "");
    }
  }
}

TEST(FolderWatch, MoreThanABatchHoldsSaysOverflow) {
  Place place;
  for (std::size_t i = 0; i <= kMaxFolderChanges; ++i) write_bytes(place.outside / "many" / std::to_string(i), "");
  Recorder recorder;
  const FolderWatch watch(place.tree, nullptr, recorder.listener(), 50ms);
  fs::rename(place.outside / "many", place.tree / "many");
  EXPECT_TRUE(recorder.saw_overflow());
}

TEST(FolderWatch, ASystemQueueThatOverflowsSaysOverflow) {
  Place place;
  write_bytes(place.tree / "a", "a");
  write_bytes(place.tree / "b", "b");
  // The kernel's queue (Linux: fs.inotify.max_queued_events events) or the change buffer (Windows: 64 KiB) is
  // filled while the listener keeps the watch from reading. Alternating two files keeps the events from being
  // merged.
  int changes = 20000;
  if (std::ifstream limit("/proc/sys/fs/inotify/max_queued_events"); limit >> changes) changes += 1000;
  if (changes > 200000) GTEST_SKIP() << "the system's queue holds " << changes << " events";
  std::promise<void> go;
  std::shared_future<void> released = go.get_future().share();
  std::atomic<bool> entered{false};
  Recorder recorder;
  auto record = recorder.listener();
  const FolderWatch watch(
      place.tree, nullptr,
      [&, released](FolderChanges batch) {
        entered = true;
        released.wait();
        record(std::move(batch));
      },
      10ms);
  write_bytes(place.tree / "first", "1");
  const auto until = std::chrono::steady_clock::now() + kDeadline;
  while (!entered && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(entered);
  for (int i = 0; i < changes; ++i) {
    fs::permissions(place.tree / (i % 2 == 0 ? "a" : "b"), fs::perms::owner_write,
                    i % 4 < 2 ? fs::perm_options::remove : fs::perm_options::add);
  }
  go.set_value();
  EXPECT_TRUE(recorder.saw_overflow());
  fs::permissions(place.tree / "a", fs::perms::owner_write, fs::perm_options::add);
  fs::permissions(place.tree / "b", fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
}  // namespace velkor::platform
