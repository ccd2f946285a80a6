#pragma once
// A fresh temporary folder per test, with LOCALAPPDATA pointed into it, and small file helpers.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "support/temp_folder.h"

namespace velkor::projects::testing {

namespace fs = std::filesystem;

using velkor::testing::read_bytes;

inline void put_file(const fs::path& path, std::string_view bytes) { velkor::testing::write_bytes(path, bytes); }

class ProjectFixture : public ::testing::Test {
 protected:
  fs::path recents_file() const { return data_ / "VelkorAI" / "projects" / "recent-projects.json"; }

  velkor::testing::TempFolder folder_;
  fs::path root_ = folder_.path();
  fs::path data_ = root_ / "localappdata";
  velkor::testing::ScopedEnv local_app_data_{"LOCALAPPDATA", data_.string()};
};

}  // namespace velkor::projects::testing
