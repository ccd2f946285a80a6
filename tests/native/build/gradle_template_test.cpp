// The embedded Gradle wrapper template is the folder resources/template-gradle, byte for byte.

#include "build/gradle_template.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace velkor::build {
namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(GradleTemplate, EmbeddedFilesAreTheResourceFilesWithTheirExecuteBit) {
  const fs::path folder = TEMPLATE_GRADLE_DIR;
  std::vector<std::string> names;
  for (const TemplateFile& file : gradle_wrapper_template()) {
    SCOPED_TRACE(std::string(file.name));
    names.emplace_back(file.name);
    const fs::path path = folder / std::string(file.name);
    ASSERT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(file.bytes, read_bytes(path));
#ifndef _WIN32  // Windows keeps no execute bit to compare with
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(file.executable, (info.st_mode & S_IXUSR) != 0);
#endif
  }
  EXPECT_EQ(names, (std::vector<std::string>{"gradlew", "gradlew.bat", "gradle-wrapper.jar"}));
}

TEST(GradleTemplate, TheFilesKeepTheirShippedForm) {
  const auto files = gradle_wrapper_template();
  ASSERT_EQ(files.size(), 3u);
  EXPECT_TRUE(files[0].bytes.starts_with("#!/bin/sh\n"));
  // The Windows script keeps its CRLF line ends; the jar is a ZIP archive.
  EXPECT_NE(files[1].bytes.find("\r\n"), std::string_view::npos);
  EXPECT_TRUE(files[2].bytes.starts_with(std::string_view("PK\x03\x04", 4)));
}

}  // namespace
}  // namespace velkor::build
