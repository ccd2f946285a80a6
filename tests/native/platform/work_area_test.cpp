// Folders of work and their claims: a claim keeps its folder out of every clean-up while its holder runs, in
// this process or another, and a holder that ends however it ends leaves a leftover.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/single_instance.h"
#include "platform/work_area.h"
#include "support/temp_folder.h"

namespace velkor::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(FileLock, OneOpenHoldsItAndAnyOtherOpenSeesItHeld) {
  testing::TempFolder root;
  const fs::path file = root / "x.lock";
  EXPECT_FALSE(FileLock::is_held(file));  // nothing there
  std::optional<FileLock> first = FileLock::try_acquire(file);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(FileLock::is_held(file));
  EXPECT_FALSE(FileLock::try_acquire(file).has_value());
  first->release();
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(FileLock::is_held(file));
  EXPECT_TRUE(FileLock::try_acquire(file).has_value());
}

TEST(FileLock, AcquireWaitsForTheHolder) {
  testing::TempFolder root;
  const fs::path file = root / "x.lock";
  std::optional<FileLock> held = FileLock::acquire(file);
  std::mutex order;
  std::string steps;
  std::thread waiter([&] {
    const FileLock mine = FileLock::acquire(file);
    const std::lock_guard guard(order);
    steps += "acquired";
  });
  std::this_thread::sleep_for(100ms);
  {
    const std::lock_guard guard(order);
    steps += "released,";
  }
  held.reset();
  waiter.join();
  EXPECT_EQ(steps, "released,acquired");
}

TEST(FileLock, WhatIsNoRegularFileIsNeverTakenForFree) {
  testing::TempFolder root;
  fs::create_directories(root / "folder.lock");
  EXPECT_TRUE(FileLock::is_held(root / "folder.lock"));
  EXPECT_THROW(FileLock::acquire(root / "folder.lock"), FileError);
}

TEST(WorkArea, LeftoversAreTheUnclaimedEntriesOfThePrefix) {
  testing::TempFolder root;
  const fs::path parent = root / "runtime";
  WorkClaim running = WorkArea(parent).create("job-running");
  WorkClaim finished = WorkArea(parent).create("job-finished");
  finished.release();  // its folder stays, its lock file goes
  EXPECT_FALSE(fs::exists(claim_file(finished.folder())));
  testing::write_bytes(parent / "job-killed" / "partial.zip", "half");
  testing::write_bytes(parent / "job-killed.lock", "");  // a lock file that no process holds any more
  testing::write_bytes(parent / "job-gone.lock", "");    // its folder already removed
  testing::write_bytes(parent / "other" / "kept", "");

  std::vector<fs::path> found;
  {
    const std::optional<WorkArea> area = WorkArea::existing(parent);
    ASSERT_TRUE(area.has_value());
    found = area->leftovers("job-");
  }
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<fs::path>{parent / "job-finished", parent / "job-gone", parent / "job-killed"}));
  for (const fs::path& leftover : found) remove_leftover(leftover);

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(parent)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"job-running", "job-running.lock", "other"}));
  EXPECT_FALSE(WorkArea::existing(root / "missing").has_value());
  EXPECT_FALSE(fs::exists(root / "missing"));
}

/// The holder program, beside this test program.
fs::path claim_holder() {
  const InstanceMessage self = current_instance_message();
  return (fs::path(self.cwd) / fs::path(self.args.at(0))).parent_path() / VELKOR_CLAIM_HOLDER;
}

TEST(WorkArea, AnotherProcessClaimKeepsItsFolderUntilThatProcessIsGone) {
  testing::TempFolder root;
  const fs::path parent = root / "build-work";
  const fs::path stop = root / "stop";
  std::mutex mutex;
  bool claimed = false;
  std::condition_variable ready;
  ProcessResult result;
  std::thread holder([&] {
    ProcessRequest request;
    request.program = claim_holder();
    request.args = {parent.string(), "job-1", stop.string()};
    request.deadline = 60s;
    request.on_stdout = [&](std::string_view chunk) {
      if (chunk.find("claimed") == std::string_view::npos) return;
      const std::lock_guard guard(mutex);
      claimed = true;
      ready.notify_all();
    };
    result = run_process(request);
    const std::lock_guard guard(mutex);
    claimed = true;  // ended: whatever it printed is in the result
    ready.notify_all();
  });
  {
    std::unique_lock lock(mutex);
    ready.wait(lock, [&] { return claimed; });
  }
  ASSERT_TRUE(fs::exists(parent / "job-1"));
  EXPECT_TRUE(WorkArea::existing(parent)->leftovers("job-").empty());

  testing::write_bytes(stop, "");
  holder.join();
  EXPECT_EQ(result.exit_code, 9) << result.stdout_text;
  ASSERT_TRUE(fs::exists(claim_file(parent / "job-1")));  // it let nothing go by itself
  EXPECT_EQ(WorkArea::existing(parent)->leftovers("job-"), std::vector<fs::path>{parent / "job-1"});
}

}  // namespace
}  // namespace velkor::platform
