// Writing a mod into a folder, removing stale files, and reading a mod back.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "base/base64.h"
#include "base/failure.h"
#include "platform/file_steps.h"
#include "platform/files.h"
#include "project_fixture.h"
#include "projects/mod_files.h"
#include "support/failure_text.h"
#include "support/short_name.h"
#include "support/skip.h"

namespace velkor::projects {
namespace {

using namespace std::string_literals;
using testing::put_file;
using testing::read_bytes;
namespace fs = std::filesystem;

using velkor::testing::failure_text;

class ModFiles : public testing::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    project_ = root_ / "proj";
    fs::create_directories(project_);
  }
  fs::path project_;
};

TEST_F(ModFiles, WritesTextUnchangedAndBinaryDecoded) {
  const std::string text = "\xEF\xBB\xBFl1\r\nl2\n\xC3\xA7";
  const auto managed = write_project_files(project_, {},
                                           {{"\\src\\A.java", text},
                                            {"assets/icon.PNG", "data:image/png;base64,AAEC"},
                                            {"assets/empty.ogg", ""},
                                            {"a\\b.png", "AAAA"},
                                            {"a/b.png", " AAEC\n"}});
  EXPECT_EQ(managed, (std::vector<std::string>{"a/b.png", "assets/empty.ogg", "assets/icon.PNG", "src/A.java"}));
  EXPECT_EQ(read_bytes(project_ / "src/A.java"), text);
  EXPECT_EQ(read_bytes(project_ / "assets/icon.PNG"), "\x00\x01\x02"s);
  EXPECT_TRUE(fs::exists(project_ / "assets/empty.ogg"));
  EXPECT_EQ(fs::file_size(project_ / "assets/empty.ogg"), 0u);
  EXPECT_EQ(read_bytes(project_ / "a/b.png"), "\x00\x01\x02"s);  // the later duplicate wins
}

TEST_F(ModFiles, BadPathOrBadBase64ChangesNothing) {
  put_file(project_ / "old.txt", "old");
  EXPECT_EQ(failure_text([&] {
              write_project_files(project_, {"old.txt"}, {{"new.txt", "n"}, {"../x", "y"}});
            }),
            "Path traversal detectado: ../x");
  EXPECT_EQ(failure_text([&] {
              write_project_files(project_, {"old.txt"}, {{"new.txt", "n"}, {"i.png", "data:xyz"}});
            }),
            "Falha ao decodificar binário Base64 em i.png: Invalid symbol 58, offset 4.");
  EXPECT_EQ(read_bytes(project_ / "old.txt"), "old");
  EXPECT_FALSE(fs::exists(project_ / "new.txt"));
  EXPECT_FALSE(fs::exists(root_ / "x"));
}

TEST_F(ModFiles, LargeModReportsTheFirstBadFileInOrder) {
  // A large mod: the reported fault is still the first in file order, and nothing of it stays behind.
  const std::string big(6 << 20, 'A');
  const std::string text = failure_text([&] {
    write_project_files(
        project_, {},
        {{"big0.png", big}, {"big1.png", big}, {"bad1.png", "AAE"}, {"big2.png", big}, {"bad2.png", "data:xyz"}});
  });
  EXPECT_EQ(text, "Falha ao decodificar binário Base64 em bad1.png: Invalid padding");
  EXPECT_TRUE(fs::is_empty(project_));
  write_project_files(project_, {}, {{"big0.png", big}, {"big1.png", big}});
  EXPECT_EQ(fs::file_size(project_ / "big1.png"), big.size() / 4 * 3);
}

TEST_F(ModFiles, RemovesStaleFilesAndPrunesEmptiedFolders) {
  put_file(project_ / "keep.txt", "k");
  put_file(project_ / "a/b/c/stale.txt", "s");
  put_file(project_ / "a/other.txt", "o");
  put_file(project_ / "dir.txt/inner", "i");  // a folder standing at a stale path
  fs::create_directories(project_ / "emptydir");
  put_file(root_ / "outside.txt", "outside");
  const auto managed = write_project_files(
      project_, {"gone.txt", "a/b/./c//stale.txt", "../outside.txt", "C:/x", "dir.txt", "emptydir", "keep.txt"},
      {{"keep.txt", "k2"}});
  EXPECT_EQ(managed, std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(read_bytes(project_ / "keep.txt"), "k2");
  EXPECT_FALSE(fs::exists(project_ / "a/b"));
  EXPECT_TRUE(fs::exists(project_ / "a/other.txt"));  // a folder that still holds something stays
  EXPECT_TRUE(fs::is_directory(project_ / "dir.txt"));
  EXPECT_TRUE(fs::is_directory(project_ / "emptydir"));
  EXPECT_EQ(read_bytes(root_ / "outside.txt"), "outside");
  EXPECT_TRUE(fs::is_directory(project_));
}

// A place that already holds a file's exact bytes keeps its file (no write, no rename); any other place gets
// the new file, and a place named twice gets the last one.
TEST_F(ModFiles, AFileThatAlreadyHoldsItsBytesIsLeftInPlace) {
  put_file(project_ / "same.txt", "same");
  put_file(project_ / "assets/icon.png", "\x00\x01\x02"s);
  put_file(project_ / "changed.txt", "old");
  put_file(project_ / "twice.txt", "first");
  put_file(project_ / "longer.txt", "same");
  fs::create_hard_link(project_ / "same.txt", project_ / "other-name.txt");
  const auto before = [&](const char* name) { return platform::file_identity(project_ / name); };
  const auto same = before("same.txt"), icon = before("assets/icon.png"), changed = before("changed.txt");
  ASSERT_TRUE(same && icon && changed);

  write_project_files(project_, {},
                      {{"same.txt", "same"},
                       {"assets/icon.png", "data:image/png;base64,AAEC"},
                       {"changed.txt", "new"},
                       {"twice.txt", "first"},
                       {"twice.txt", "second"},
                       {"longer.txt", "same, and more"}});
  EXPECT_EQ(platform::file_identity(project_ / "same.txt"), same);
  EXPECT_EQ(platform::file_identity(project_ / "other-name.txt"), same);
  EXPECT_EQ(platform::file_identity(project_ / "assets/icon.png"), icon);
  EXPECT_NE(platform::file_identity(project_ / "changed.txt"), changed);
  EXPECT_EQ(read_bytes(project_ / "changed.txt"), "new");
  EXPECT_EQ(read_bytes(project_ / "twice.txt"), "second");
  EXPECT_EQ(read_bytes(project_ / "longer.txt"), "same, and more");
  EXPECT_EQ(read_bytes(project_ / "same.txt"), "same");
}

TEST_F(ModFiles, ALinkIsNeverTakenForTheFileItLeadsTo) {
  VELKOR_SKIP_ON_WINDOWS("Wine cannot create symbolic links");
  put_file(project_ / "target.txt", "same");
  fs::create_symlink("target.txt", project_ / "link.txt");
  write_project_files(project_, {}, {{"link.txt", "same"}});
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(project_ / "link.txt")));
  EXPECT_EQ(read_bytes(project_ / "link.txt"), "same");
  EXPECT_EQ(read_bytes(project_ / "target.txt"), "same");
}

TEST_F(ModFiles, EmptyNewListDeletesEveryPreviousFileButNeverTheRoot) {
  put_file(project_ / "x/y.txt", "1");
  put_file(project_ / "z.txt", "2");
  EXPECT_TRUE(write_project_files(project_, {"x/y.txt", "z.txt"}, {}).empty());
  EXPECT_TRUE(fs::is_empty(project_));
}

TEST_F(ModFiles, CaseOnlyRenameKeepsTheNewFile) {
  VELKOR_SKIP_ON_WINDOWS("names that differ only in case are one file on Windows");
  write_project_files(project_, {}, {{"Assets/x.png", "AAEC"}});
  write_project_files(project_, {"Assets/x.png"}, {{"assets/x.png", "AAE="}});
  EXPECT_EQ(read_bytes(project_ / "assets/x.png"), "\x00\x01"s);
  EXPECT_FALSE(fs::exists(project_ / "Assets"));
}

// What the file system would refuse midway is refused before the first write, with the system's text.
TEST_F(ModFiles, WhatTheFileSystemWouldRefuseIsRefusedBeforeAnyWrite) {
  put_file(project_ / "stale.txt", "s");
  put_file(project_ / "blocker", "a file where a folder is needed");
  fs::create_directories(project_ / "folder");
  const std::string long_name(300, 'n');
  std::string long_path;
  while (long_path.size() < 4200) long_path += "abcdefghij/";
  std::vector<std::pair<std::vector<records::ModFilePayload>, std::string>> cases = {
      {{{"first.txt", "1"}, {"blocker/x.txt", "2"}}, "Not a directory"},
      {{{"first.txt", "1"}, {"a.txt", "f"}, {"a.txt/b.txt", "2"}}, "Not a directory"},
      {{{"first.txt", "1"}, {"./a.txt", "f"}, {"a.txt//b.txt", "2"}}, "Not a directory"},
      {{{"first.txt", "1"}, {"folder", "a file where a folder is"}}, "Is a directory"},
      {{{"first.txt", "1"}, {"d/" + long_name + ".txt", "x"}}, "File name too long"},
  };
#ifndef _WIN32  // Windows long paths reach 32,767 units
  cases.push_back({{{"first.txt", "1"}, {long_path + "x.txt", "x"}}, "File name too long"});
#endif
  for (const auto& [files, text] : cases) {
    EXPECT_EQ(failure_text([&] { write_project_files(project_, {"stale.txt"}, files); }), text) << files[1].path;
  }
  EXPECT_FALSE(fs::exists(project_ / "first.txt"));
  EXPECT_EQ(read_bytes(project_ / "stale.txt"), "s");
  EXPECT_FALSE(fs::exists(project_ / ".velkor"));  // no temporary stays behind
  // A stale file standing where the new version needs a folder is no obstacle when it is removed first.
  EXPECT_EQ(check_mod_files(project_, {{"stale.txt/x.txt", "x"}}, {"stale.txt"}),
            std::vector<std::string>{"stale.txt/x.txt"});
}

TEST_F(ModFiles, LinksLeavingTheFolderAreRefusedOrSkipped) {
  VELKOR_SKIP_UNDER_WINE("Wine cannot create symbolic links");
  const fs::path outside = root_ / "outside";
  put_file(outside / "secret.txt", "secret");
  fs::create_directory_symlink(outside, project_ / "assets");
  fs::create_symlink(root_ / "nowhere.txt", project_ / "dangling.txt");

  EXPECT_EQ(failure_text([&] {
              write_project_files(project_, {}, {{"ok.txt", "1"}, {"assets\\x.png", "AAEC"}});
            }),
            "Não foi possível salvar assets\\x.png: a pasta assets é um link que leva para fora da pasta do projeto. "
            "Substitua o link por uma pasta comum ou remova-o.");
  EXPECT_EQ(failure_text([&] {
              write_project_files(project_, {}, {{"dangling.txt", "x"}});
            }),
            "Não foi possível salvar dangling.txt: o arquivo é um link que não leva a nada dentro da pasta do projeto. "
            "Substitua o link por um arquivo comum ou remova-o.");
  EXPECT_FALSE(fs::exists(outside / "x.png"));
  EXPECT_FALSE(fs::exists(root_ / "nowhere.txt"));
  EXPECT_FALSE(fs::exists(project_ / "ok.txt"));

  // A stale entry reached through the link is not deleted.
  write_project_files(project_, {"assets/secret.txt"}, {{"ok.txt", "1"}});
  EXPECT_EQ(read_bytes(outside / "secret.txt"), "secret");

  // Reading back leaves out what lies outside.
  const auto files = read_project_files(project_, {"assets/secret.txt", "ok.txt"});
  ASSERT_TRUE(files.has_value());
  ASSERT_EQ(files->size(), 1u);
  EXPECT_EQ((*files)[0].path, "ok.txt");

  // Links that stay inside keep working when the kernel follows them beneath the folder (a relative target).
  fs::create_directory(project_ / "real");
  fs::create_directory_symlink("real", project_ / "alias");
  write_project_files(project_, {}, {{"alias/in.txt", "in"}});
  EXPECT_EQ(read_bytes(project_ / "real/in.txt"), "in");
}

// Windows reaches a folder by other spellings too: its short name, a stream of it, dots and spaces after it. Written
// through the system's own file calls (under Wine as well, whose short names have a shape of their own), none of
// them reaches the repository's config or the metadata folder, nor a device.
TEST_F(ModFiles, WindowsSpellingsReachNeitherTheRepositoryNorTheMetadataFolder) {
  put_file(project_ / ".git/config", "[core]\n");
  put_file(project_ / ".velkor/project.json", "{}");
  const std::string traversal = "Path traversal detectado: ", unsafe = "Caminho inseguro detectado: ";
  std::vector<std::pair<std::string, std::string>> cases = {
      {"GIT~1/config", traversal},
      {"git~1\\hooks\\pre-commit", traversal},
      {".git./config", traversal},
      {".git /config", traversal},
      {".git::$INDEX_ALLOCATION/config", unsafe},
      {"VELKOR~1/project.json", traversal},
      {".velkor./project.json", unsafe},
      {"NUL.txt", unsafe},
      {"src/con/x.txt", unsafe},
  };
  if (const auto name = velkor::testing::system_short_name(project_ / ".git")) {
    cases.emplace_back(*name + "/config", traversal);
  }
  if (const auto name = velkor::testing::system_short_name(project_ / ".velkor")) {
    cases.emplace_back(*name + "/project.json", traversal);
  }
  for (const auto& [path, refusal] : cases) {
    EXPECT_EQ(failure_text([&] { write_project_files(project_, {}, {{path, "hacked"}}); }), refusal + path);
  }
  EXPECT_EQ(read_bytes(project_ / ".git/config"), "[core]\n");
  EXPECT_EQ(read_bytes(project_ / ".velkor/project.json"), "{}");
}

// The folder checked is the folder written: a folder swapped for a link to outside after the checks (here at
// the first file step, when every check is through) is refused, and nothing lands outside.
fs::path g_swap_folder, g_swap_outside;
void swap_folder_for_link(platform::FileStep, const fs::path&) {
  if (g_swap_folder.empty()) return;
  const fs::path folder = std::exchange(g_swap_folder, {});
  fs::rename(folder, folder.parent_path() / "moved-away");
  fs::create_directory_symlink(g_swap_outside, folder);
}

TEST_F(ModFiles, AFolderSwappedForALinkDuringTheWriteGetsNoFileOutside) {
  VELKOR_SKIP_UNDER_WINE("Wine cannot create symbolic links");
  const fs::path outside = root_ / "outside";
  fs::create_directories(outside);
  fs::create_directories(project_ / "assets/deep");
  g_swap_folder = project_ / "assets";
  g_swap_outside = outside;
  platform::set_file_step_hook(swap_folder_for_link);
  const std::string text = failure_text([&] {
    write_project_files(project_, {}, {{"assets/x.png", "AAEC"}, {"assets/deep/y.txt", "y"}});
  });
  platform::set_file_step_hook(nullptr);
  EXPECT_TRUE(g_swap_folder.empty()) << "the swap never happened";
  EXPECT_EQ(text, "Caminho inseguro detectado: assets/x.png");
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_TRUE(fs::is_symlink(project_ / "assets"));
}

TEST_F(ModFiles, ReadsNamedFilesInOrderWithoutDuplicates) {
  VELKOR_SKIP_ON_WINDOWS("names that differ only in case are one file on Windows");
  put_file(project_ / "a.txt", "a\xFF");
  put_file(project_ / "A.txt", "A");
  put_file(project_ / "src/B.java", "b");
  put_file(project_ / "icon.PNG", "\x00\x01\x02"s);
  fs::create_directories(project_ / "folder.txt");
  const auto files =
      read_project_files(project_, {"src\\B.java", "a.txt", "a.txt", "A.txt", "missing.txt", "folder.txt", "icon.PNG"});
  ASSERT_TRUE(files.has_value());
  const std::vector<records::ModFilePayload> expected = {
      {"src/B.java", "b"},
      {"a.txt", "data:application/octet-stream;base64,Yf8="},  // no UTF-8: its bytes, not a lossy text
      {"A.txt", "A"},
      {"icon.PNG", "AAEC"}};
  EXPECT_EQ(*files, expected);
  EXPECT_FALSE(read_project_files(project_, {"a.txt", "../x.txt"}).has_value());
  EXPECT_FALSE(read_project_files(project_, {"C:/x.txt"}).has_value());
}

TEST_F(ModFiles, WalksTheFolderWhenNothingIsNamed) {
  VELKOR_SKIP_UNDER_WINE("Wine cannot create symbolic links");
  for (const char* name : {"b.txt", "A.txt", ".gitignore", "sub/c.txt", ".velkor/project.json", ".velkorx/d.txt",
                           "sub/.velkor/e.txt", ".git/config", ".git/objects/ab/cdef", "sub/.gradle/x.bin"}) {
    put_file(project_ / name, name);
  }
  put_file(project_ / "sub\\c.txt", "one name holding a backslash");  // the same text as sub/c.txt once walked
  fs::create_symlink(project_ / "b.txt", project_ / "link.txt");
  fs::create_directory_symlink(project_ / "sub", project_ / "linkdir");
  const auto files = read_project_files(project_, {});
  ASSERT_TRUE(files.has_value());
  std::vector<std::string> paths;
  for (const auto& f : *files) paths.push_back(f.path);
  // The top-level metadata folder is left out, and a repository's or Gradle's store at any depth (their
  // objects would come back from a save as text); a look-alike name or a deeper ".velkor" is the mod's.
  ASSERT_EQ(paths, (std::vector<std::string>{".gitignore", ".velkorx/d.txt", "A.txt", "b.txt", "sub/.velkor/e.txt",
                                             "sub/c.txt"}));
  EXPECT_EQ((*files)[3].content, "b.txt");
  EXPECT_EQ((*files)[5].content, "sub/c.txt");
}

TEST_F(ModFiles, UnreadableFileGivesUpTheReload) {
  VELKOR_SKIP_ON_WINDOWS("POSIX permission bits (Windows keeps only a read-only attribute)");
  if (velkor::testing::is_superuser()) GTEST_SKIP() << "permissions do not bind the superuser";
  put_file(project_ / "a.txt", "a");
  put_file(project_ / "locked.txt", "l");
  fs::permissions(project_ / "locked.txt", fs::perms::none);
  EXPECT_FALSE(read_project_files(project_, {"a.txt", "locked.txt"}).has_value());
}

}  // namespace
}  // namespace velkor::projects
