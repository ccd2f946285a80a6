// Discarding a folder: gone from its place at once, removed behind, its siblings untouched; leftovers of a
// program that stopped are removed by name.

#include "platform/discard.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/discarded.h"
#include "support/temp_folder.h"

namespace velkor::platform {
namespace {

namespace fs = std::filesystem;

TEST(Discard, AFolderLeavesAtOnceAndIsRemovedBehind) {
  testing::TempFolder work;
  const fs::path doomed = work / "local-build-m-1";
  for (int i = 0; i < 200; ++i) testing::write_bytes(doomed / "src" / ("f" + std::to_string(i)), "x");
  testing::write_bytes(work / "local-build-m-2" / "kept", "kept");
  testing::write_bytes(work / "archive.tar.gz", "bytes");
  discard(doomed);
  discard(work / "archive.tar.gz");
  EXPECT_FALSE(fs::exists(doomed));
  EXPECT_FALSE(fs::exists(work / "archive.tar.gz"));
  EXPECT_EQ(testing::entries_after_discards(work.path()), std::vector<fs::path>{work / "local-build-m-2"});
  EXPECT_EQ(testing::read_bytes(work / "local-build-m-2" / "kept"), "kept");
  discard(work / "missing");  // nothing there: nothing happens
  EXPECT_EQ(testing::entries_after_discards(work.path()).size(), 1u);
}

TEST(Discard, LeftoversAreRemovedByTheirNameOnly) {
  testing::TempFolder work;
  testing::write_bytes(work / ".discarded-java-staging-1" / "java-21.tar.gz", "left behind");
  testing::write_bytes(work / ".discarded-java-old-2", "a file too");
  testing::write_bytes(work / "java" / "bin" / "java", "in use");
  testing::write_bytes(work / "discarded-not" / "x", "kept");
  remove_discarded(work.path());
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(work.path())) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"discarded-not", "java"}));
  remove_discarded(work / "missing");  // a folder that is not there is no failure
}

}  // namespace
}  // namespace velkor::platform
