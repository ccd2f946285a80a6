// What the program remembers of files it wrote, and when it must read them again instead.
#include <gtest/gtest.h>

#include "project_fixture.h"
#include "projects/stamped_memo.h"

namespace velkor::projects {
namespace {

using testing::put_file;
namespace fs = std::filesystem;

class Memo : public testing::ProjectFixture {};

TEST_F(Memo, RecallsOnlyWhileTheFileStaysAsItWas) {
  const fs::path file = root_ / "f.json";
  const fs::path other = root_ / "g.json";
  StampedMemo<int> memo;
  EXPECT_EQ(memo.recall(file), std::nullopt);  // nothing there
  put_file(file, "one");
  EXPECT_EQ(memo.recall(file), std::nullopt);  // never remembered
  memo.remember(file, 1);
  EXPECT_EQ(memo.recall(file), 1);
  EXPECT_EQ(memo.recall(other), std::nullopt);

  // Written in place with bytes of the same length, right after.
  put_file(file, "two");
  EXPECT_EQ(memo.recall(file), std::nullopt);
  memo.remember(file, 2);
  // Replaced by another file (a restored copy of itself).
  put_file(other, "two");
  fs::rename(other, file);
  EXPECT_EQ(memo.recall(file), std::nullopt);
  memo.remember(file, 3);
  fs::remove(file);
  EXPECT_EQ(memo.recall(file), std::nullopt);
  put_file(file, "two");
  EXPECT_EQ(memo.recall(file), std::nullopt);  // back, but another file
}

TEST_F(Memo, WhatWasReadIsRememberedOnlyWhenTheFileDidNotChangeMeanwhile) {
  const fs::path file = root_ / "f.json";
  put_file(file, "read");
  StampedMemo<int> memo;
  const auto before = platform::file_stamp(file);
  memo.remember_as(file, before, 1);
  EXPECT_EQ(memo.recall(file), 1);

  const auto stale = platform::file_stamp(file);
  put_file(file, "changed while it was read");
  memo.remember_as(file, stale, 2);
  EXPECT_EQ(memo.recall(file), std::nullopt);  // and the earlier value is gone with it
  memo.remember_as(file, std::nullopt, 3);
  EXPECT_EQ(memo.recall(file), std::nullopt);
}

TEST_F(Memo, KeepsTheLatestFiles) {
  StampedMemo<int> memo;
  std::vector<fs::path> files;
  for (int i = 0; i < 20; ++i) {
    files.push_back(root_ / ("f" + std::to_string(i)));
    put_file(files.back(), "x");
    memo.remember(files.back(), i);
  }
  EXPECT_EQ(memo.recall(files.front()), std::nullopt);
  EXPECT_EQ(memo.recall(files.back()), 19);
}

}  // namespace
}  // namespace velkor::projects
