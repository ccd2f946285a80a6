#pragma once
// A fresh temporary folder per test, with LOCALAPPDATA pointed into it, and small file helpers.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "projects/text.h"

namespace velkor::projects::testing {

namespace fs = std::filesystem;

inline std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void put_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class ProjectFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::path(::testing::TempDir()) /
            ("velkor-projects-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" + random_uuid_v4());
    fs::create_directories(root_);
    data_ = root_ / "localappdata";
    ::setenv("LOCALAPPDATA", data_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    // Restore permissions that a test took away, so the folder can be removed.
    for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
    ::unsetenv("LOCALAPPDATA");
  }

  fs::path recents_file() const { return data_ / "VelkorAI" / "projects" / "recent-projects.json"; }

  fs::path root_;
  fs::path data_;
};

}  // namespace velkor::projects::testing
