#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "support/temp_folder.h"

namespace velkor::platform {
namespace {

std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Files, ReplaceWritesExactBytesAndLeavesNoTemporaryFile) {
  testing::TempFolder dir;
  const auto target = dir / "a.json";
  replace_file(target, "first");
  replace_file(target, std::string("se\0cond", 7), 0600);
  EXPECT_EQ(read_file(target), std::string("se\0cond", 7));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.json"});
  replace_file(target, "");
  EXPECT_EQ(read_file(target), "");
}

TEST(Files, FailuresCarryTheSystemTextAndKeepTheTarget) {
  testing::TempFolder dir;
  try {
    replace_file(dir / "missing" / "a.json", "x");
    ADD_FAILURE() << "wrote into a missing folder";
  } catch (const FileError& error) {
    EXPECT_STREQ(error.what(), "No such file or directory");
  }
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_directory(dir / "folder" / "b.json");
  EXPECT_THROW(replace_file(dir / "folder" / "b.json", "x"), FileError);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder" / "b.json"));
  EXPECT_EQ(names_in(dir / "folder"), std::vector<std::string>{"b.json"});

  try {
    remove_file(dir / "folder" / "b.json");
    ADD_FAILURE() << "removed a folder";
  } catch (const FileError& error) {
    EXPECT_STREQ(error.what(), "Is a directory");
  }
  EXPECT_THROW(read_file(dir / "nothing"), FileError);
}

TEST(Environment, InvalidUtf8CountsAsAbsentExceptForPaths) {
  testing::ScopedEnv bad("VELKOR_TEST_VALUE", "caf\xE9");
  EXPECT_FALSE(env_text("VELKOR_TEST_VALUE"));
  EXPECT_EQ(env_path("VELKOR_TEST_VALUE")->native(), "caf\xE9");
  bad.set(" spaced ");
  EXPECT_EQ(env_text("VELKOR_TEST_VALUE"), " spaced ");
  bad.set("");
  EXPECT_EQ(env_text("VELKOR_TEST_VALUE"), "");
  EXPECT_EQ(env_path("VELKOR_TEST_VALUE"), std::filesystem::path());
  bad.set(std::nullopt);
  EXPECT_FALSE(env_text("VELKOR_TEST_VALUE"));
  EXPECT_FALSE(env_path("VELKOR_TEST_VALUE"));
}

TEST(KnownFolders, LocalAppDataFollowsXdgWhenAbsolute) {
  testing::ScopedEnv home("HOME", "/home/tester");
  testing::ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
  EXPECT_EQ(local_app_data_folder(), std::filesystem::path("/data/xdg"));
  xdg.set("relative/xdg");
  EXPECT_EQ(local_app_data_folder(), std::filesystem::path("/home/tester/.local/share"));
  xdg.set(std::nullopt);
  EXPECT_EQ(local_app_data_folder(), std::filesystem::path("/home/tester/.local/share"));
}

TEST(KnownFolders, DownloadsFromUserDirsOrHome) {
  testing::TempFolder dir;
  testing::ScopedEnv home("HOME", dir.path().string());
  testing::ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(downloads_folder(), dir / "Downloads");
  const auto user_dirs = dir / ".config" / "user-dirs.dirs";
  const std::pair<std::string, std::filesystem::path> cases[] = {
      {"# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Baixados\"\n", dir / "Baixados"},
      {"XDG_DOWNLOAD_DIR=\"/srv/dl\"\n", "/srv/dl"},
      {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", dir / "Downloads"},  // set to home means disabled
      {"XDG_DOWNLOAD_DIR=\"relative\"\n", dir / "Downloads"},
      {"XDG_DESKTOP_DIR=\"$HOME/Desk\"\n", dir / "Downloads"},
  };
  for (const auto& [content, expected] : cases) {
    testing::write_bytes(user_dirs, content);
    EXPECT_EQ(downloads_folder(), expected) << content;
  }
  config.set((dir / "elsewhere").string());
  testing::write_bytes(dir / "elsewhere" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Other\"\n");
  EXPECT_EQ(downloads_folder(), dir / "Other");
}

}  // namespace
}  // namespace velkor::platform
