// A folder held open: names reached from it one component at a time, links that lead out refused, and the
// changes made through it landing in the folder that was opened.
#include "platform/folder_handle.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/skip.h"
#include "support/temp_folder.h"

namespace velkor::platform {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::write_bytes;

int error_code_of(const std::function<void()>& step) {
  try {
    step();
  } catch (const FileError& error) {
    return error.code();
  }
  return 0;
}

TEST(FolderHandle, ChangesLandInTheFolderOpenedEvenWhenItsNameMovesAway) {
  VELKOR_SKIP_ON_WINDOWS("Windows keeps a held folder from being renamed, which is how its names stay put");
  testing::TempFolder dir;
  const FolderHandle root = FolderHandle::open_root(dir.path());
  const FolderHandle deep = root.open_folder("a/./b//c", true);
  EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
  deep.write_new_file("staged", "bytes");
  EXPECT_EQ(error_code_of([&] { deep.write_new_file("staged", "again"); }), EEXIST);
  // The folder is renamed after it was opened: the handle still reaches it, under its new name.
  fs::rename(dir / "a/b", dir / "a/moved");
  fs::create_directories(dir / "a/b/c");
  deep.move_replacing("staged", deep, "final.txt");
  EXPECT_EQ(read_bytes(dir / "a/moved/c/final.txt"), "bytes");
  EXPECT_FALSE(fs::exists(dir / "a/b/c/final.txt"));
  EXPECT_EQ(deep.read_regular_file("final.txt"), std::optional<std::string>("bytes"));
  EXPECT_EQ(read_bytes(deep.stable_path("final.txt")), "bytes");
  EXPECT_EQ(deep.kind("final.txt"), EntryKind::File);
  EXPECT_EQ(deep.kind("none"), EntryKind::None);
  deep.remove_file("final.txt");
  EXPECT_TRUE(root.open_folder("a/moved", false).remove_empty_folder("c"));
  EXPECT_FALSE(fs::exists(dir / "a/moved/c"));
  EXPECT_EQ(error_code_of([&] { root.open_folder("missing/x", false); }), ENOENT);
  write_bytes(dir / "file", "x");
  EXPECT_EQ(error_code_of([&] { root.open_folder("file/x", true); }), ENOTDIR);
  EXPECT_EQ(error_code_of([&] { root.open_folder("a/../a", false); }), ELOOP);
}

TEST(FolderHandle, LinksThatLeadOutAreRefusedAndNeverRead) {
  VELKOR_SKIP_UNDER_WINE("Wine cannot create symbolic links");
  testing::TempFolder dir;
  const fs::path root_path = dir / "root";
  fs::create_directories(root_path / "inside");
  fs::create_directories(dir / "outside");
  write_bytes(dir / "outside/secret.txt", "secret");
  fs::create_directory_symlink(dir / "outside", root_path / "out");
  fs::create_directory_symlink("../..", root_path / "inside/up");
  fs::create_symlink(dir / "outside/secret.txt", root_path / "secret-link.txt");
  const FolderHandle root = FolderHandle::open_root(root_path);
  for (const char* way : {"out", "out/x", "inside/up", "inside/up/outside"}) {
    EXPECT_EQ(error_code_of([&] { root.open_folder(way, true); }), ELOOP) << way;
  }
  EXPECT_FALSE(fs::exists(dir / "outside/x"));
  EXPECT_EQ(root.kind("secret-link.txt"), EntryKind::Link);
  EXPECT_EQ(root.read_regular_file("secret-link.txt"), std::nullopt);
  // Replacing a link replaces the link itself; what it pointed at keeps its bytes.
  root.write_new_file("new", "mine");
  root.move_replacing("new", root, "secret-link.txt");
  EXPECT_EQ(read_bytes(dir / "outside/secret.txt"), "secret");
  EXPECT_EQ(root.kind("secret-link.txt"), EntryKind::File);
}

TEST(FolderHandle, NameLengthsAsTheFileSystemCountsThem) {
  testing::TempFolder dir;
  EXPECT_GE(FolderHandle::open_root(dir.path()).name_limits().name_bytes, 255u);
#ifdef _WIN32
  EXPECT_EQ(name_length("a\xC3\xA7\xF0\x9F\x98\x80"), 4u);  // a, ç, and one astral character as a pair
#else
  EXPECT_EQ(name_length("a\xC3\xA7\xF0\x9F\x98\x80"), 7u);
#endif
}

}  // namespace
}  // namespace velkor::platform
