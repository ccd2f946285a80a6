// Pruning the build cache by age: the cut-off arithmetic, what counts as an entry and the age limits.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "build/cache_cleanup.h"
#include "platform/work_area.h"
#include "support/file_age.h"
#include "support/skip.h"
#include "support/temp_folder.h"

namespace velkor::build {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::int64_t kDay = 86400;

using testing::age;

void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

class CacheCleanupTest : public ::testing::Test {
 protected:
  testing::TempFolder root_;
  testing::ScopedEnv data_folder_{"LOCALAPPDATA", root_.path().string()};
  testing::ScopedEnv log_days_{"VELKOR_BUILD_LOG_TTL_DAYS", std::nullopt};
  testing::ScopedEnv work_days_{"VELKOR_BUILD_WORK_TTL_DAYS", std::nullopt};
  fs::path cache_ = root_.path() / "VelkorAI" / "build-cache";
};

TEST(ExpiryCutoff, NowMinusTheDaysOrTheEpochWhenThatReachesTooFarBack) {
  const fs::file_time_type now = fs::file_time_type::clock::now();
  const fs::file_time_type epoch = std::chrono::time_point_cast<fs::file_time_type::duration>(
      fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(0s)));
  EXPECT_EQ(expiry_cutoff(2, now), now - 172800s);
  EXPECT_EQ(expiry_cutoff(14, now), now - std::chrono::seconds(14 * kDay));
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  for (const std::uint64_t days : {std::uint64_t{1'000'000}, max / 86400, max / 86400 + 1, max}) {
    EXPECT_EQ(expiry_cutoff(days, now), epoch) << days;
  }
}

TEST_F(CacheCleanupTest, DefaultLimitsRemoveOldTopLevelEntriesWithTheirContents) {
  const fs::path work = cache_ / "build-work";
  const fs::path logs = cache_ / "logs";
  touch(work / "old" / "deep" / "file.txt");
  age(work / "old", 3 * kDay);
  touch(work / "recent" / "file.txt");
  age(work / "recent" / "file.txt", 30 * kDay);  // only the top-level entry's own time counts
  age(work / "recent", 2 * kDay - 600);
  touch(logs / "ten-days.log");
  age(logs / "ten-days.log", 10 * kDay);
  touch(logs / "fifteen-days.log");
  age(logs / "fifteen-days.log", 15 * kDay);
  touch(cache_ / "gradle-home" / "ancient");
  age(cache_ / "gradle-home" / "ancient", 400 * kDay);
  age(cache_ / "gradle-home", 400 * kDay);

  start_build_cache_cleanup();

  EXPECT_FALSE(fs::exists(work / "old"));
  EXPECT_TRUE(fs::exists(work / "recent" / "file.txt"));
  EXPECT_TRUE(fs::exists(logs / "ten-days.log"));
  EXPECT_FALSE(fs::exists(logs / "fifteen-days.log"));
  EXPECT_TRUE(fs::exists(cache_ / "gradle-home" / "ancient"));
}

TEST_F(CacheCleanupTest, AnOldLinkGoesByItselfAndItsTargetStays) {
  VELKOR_SKIP_UNDER_WINE("Wine cannot create symbolic links");
  const fs::path work = cache_ / "build-work";
  const fs::path target = root_ / "elsewhere";
  touch(target / "keep.txt");
  age(target, 30 * kDay);
  fs::create_directories(work);
  fs::create_directory_symlink(target, work / "link");
  age(work / "link", 30 * kDay);
  // No logs folder at all: build-work is still pruned.
  ASSERT_FALSE(fs::exists(cache_ / "logs"));

  start_build_cache_cleanup();

  EXPECT_FALSE(fs::exists(fs::symlink_status(work / "link")));
  EXPECT_TRUE(fs::exists(target / "keep.txt"));
}

TEST_F(CacheCleanupTest, WorkLimitFromTheEnvironment) {
  struct Case {
    const char* value;
    std::int64_t limit_days;  // the limit the value must give
  };
  const Case cases[] = {{"0", 2}, {"", 2}, {"abc", 2}, {"-1", 2}, {" 5 ", 5}, {"+3", 3}};
  const fs::path work = cache_ / "build-work";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.value + "'");
    work_days_.set(std::string(c.value));
    touch(work / "inside" / "f");
    age(work / "inside", c.limit_days * kDay - 3600);
    touch(work / "beyond" / "f");
    age(work / "beyond", c.limit_days * kDay + 3600);

    start_build_cache_cleanup();

    EXPECT_TRUE(fs::exists(work / "inside"));
    EXPECT_FALSE(fs::exists(work / "beyond"));
    fs::remove_all(work);
  }
}

/// The names in `folder`, sorted.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(CacheCleanupTest, AtStartEveryWorkspaceNoRunClaimsGoesWhateverItsAge) {
  const fs::path work = cache_ / "build-work";
  const platform::WorkClaim running = platform::WorkArea(work).create("local-test-client-mymod-1");
  touch(work / "local-build-mymod-2" / "build" / "classes" / "A.class");  // a failed build's, just now
  touch(work / "local-build-mymod-3" / "src" / "A.java");                 // a killed program's, with its claim
  touch(work / "local-build-mymod-3.lock");
  touch(work / ".discarded-local-build-mymod-4" / "x");  // not all removed before its program ended
  touch(cache_ / "logs" / "recent.log");
  touch(cache_ / "logs" / "old.log");
  age(cache_ / "logs" / "old.log", 15 * kDay);

  build_cache_cleanup_at_start();

  EXPECT_EQ(names_in(work), (std::vector<std::string>{"local-test-client-mymod-1", "local-test-client-mymod-1.lock"}));
  EXPECT_EQ(names_in(cache_ / "logs"), std::vector<std::string>{"recent.log"});  // logs by age, as after a run
}

TEST_F(CacheCleanupTest, AfterARunAClaimedWorkspaceStaysWhateverItsAgeAndOtherEntriesGoByTheirOwn) {
  const fs::path work = cache_ / "build-work";
  const platform::WorkClaim running = platform::WorkArea(work).create("local-test-client-mymod-1");
  age(running.folder(), 30 * kDay);           // a test client played for longer than the limit
  touch(work / "local-build-mymod-2" / "f");  // a failed build's of this session: kept for the limit
  touch(work / "local-build-mymod-3.lock");   // a claim whose workspace is gone
  age(work / "local-build-mymod-3.lock", 3 * kDay);
  touch(work / "local-build-mymod-4.lock");
  age(work / "local-build-mymod-4.lock", 600);

  start_build_cache_cleanup();

  EXPECT_EQ(names_in(work), (std::vector<std::string>{"local-build-mymod-2", "local-build-mymod-4.lock",
                                                      "local-test-client-mymod-1", "local-test-client-mymod-1.lock"}));
}

}  // namespace
}  // namespace velkor::build
