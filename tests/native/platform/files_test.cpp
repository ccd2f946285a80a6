// Replacing by rename, create-only moves, the step hook, the removal of replace leftovers, and the guarded read of
// the program's own files.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cerrno>
#include <vector>

#include "base/path_text.h"
#include "platform/file_steps.h"
#include "platform/files.h"
#include "support/temp_folder.h"

namespace velkor::platform {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::write_bytes;

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileMoves, ReplacingMovesTheNameSoAHardLinkKeepsItsBytes) {
  testing::TempFolder dir;
  write_bytes(dir / "outside.txt", "outside");
  fs::create_hard_link(dir / "outside.txt", dir / "target.txt");
  write_new_file(dir / "staged", "new", Flush::Later);
  flush_file_system(dir.path());
  move_replacing(dir / "staged", dir / "target.txt");
  EXPECT_EQ(read_bytes(dir / "target.txt"), "new");
  EXPECT_EQ(read_bytes(dir / "outside.txt"), "outside");
  EXPECT_NE(file_identity(dir / "target.txt"), file_identity(dir / "outside.txt"));

  // replace_file too: its temporary is renamed over the link.
  fs::remove(dir / "target.txt");
  fs::create_hard_link(dir / "outside.txt", dir / "target.txt");
  EXPECT_EQ(file_identity(dir / "target.txt"), file_identity(dir / "outside.txt"));
  replace_file(dir / "target.txt", "replaced");
  EXPECT_EQ(read_bytes(dir / "outside.txt"), "outside");
  EXPECT_EQ(read_bytes(dir / "target.txt"), "replaced");
}

std::vector<std::pair<FileStep, std::string>> g_named_steps;
void record_named_step(FileStep step, const fs::path& path) {
  g_named_steps.emplace_back(step, path.filename().string());
}

TEST(NewFiles, PiecesMakeOneFileWithTheStepsOfAWholeWriteAndAnUnfinishedOneIsRemoved) {
  testing::TempFolder dir;
  g_named_steps.clear();
  set_file_step_hook(record_named_step);
  {
    NewFile file(dir / "pieces");
    file.write("ab");
    file.write("");
    file.write("cd");
    file.finish(Flush::Now);
  }
  {
    NewFile empty(dir / "empty");
    empty.finish(Flush::Later);
  }
  set_file_step_hook(nullptr);
  EXPECT_EQ(read_bytes(dir / "pieces"), "abcd");
  EXPECT_EQ(read_bytes(dir / "empty"), "");
  const std::vector<std::pair<FileStep, std::string>> expected{{FileStep::CreateFile, "pieces"},
                                                               {FileStep::WriteFile, "pieces"},
                                                               {FileStep::FlushFile, "pieces"},
                                                               {FileStep::CreateFile, "empty"},
                                                               {FileStep::WriteFile, "empty"}};
  EXPECT_EQ(g_named_steps, expected);

  {
    NewFile unfinished(dir / "unfinished");
    unfinished.write("half");
  }
  EXPECT_FALSE(fs::exists(dir / "unfinished"));
  EXPECT_THROW(NewFile(dir / "pieces"), FileError);  // never over an existing name
  EXPECT_EQ(read_bytes(dir / "pieces"), "abcd");
}

TEST(FileMoves, CreateOnlyMovesAndWritesRefuseAnyExistingName) {
  testing::TempFolder dir;
  write_bytes(dir / "taken", "old");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  write_new_file(dir / "staged", "new", Flush::Now);
  EXPECT_FALSE(move_if_absent(dir / "staged", dir / "taken"));
  EXPECT_FALSE(move_if_absent(dir / "staged", dir / "dangling"));
  EXPECT_EQ(read_bytes(dir / "taken"), "old");
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
  EXPECT_TRUE(move_if_absent(dir / "staged", dir / "free"));
  EXPECT_EQ(read_bytes(dir / "free"), "new");
  EXPECT_FALSE(fs::exists(dir / "staged"));

  for (const char* name : {"taken", "dangling"}) {
    try {
      write_new_file(dir / name, "x", Flush::Later);
      ADD_FAILURE() << "wrote over " << name;
    } catch (const FileError& error) {
      EXPECT_STREQ(error.what(), "File exists");
    }
  }
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
  EXPECT_THROW(move_replacing(dir / "missing", dir / "taken"), FileError);
  EXPECT_EQ(read_bytes(dir / "taken"), "old");
}

TEST(FileMoves, RemovesOnlyTheLeftoversOfItsOwnTarget) {
  testing::TempFolder dir;
  for (const char* name : {".a.json.tmp-0123456789az", ".a.json.tmp-abcdefghijkl", "a.json", ".a.json.tmp-ABCDEFGHIJKL",
                           ".a.json.tmp-0123456789a", ".b.json.tmp-0123456789az", "a.json.tmp-0123456789az"}) {
    write_bytes(dir / name, "x");
  }
  fs::create_directory(dir / ".a.json.tmp-folder000000");
  remove_replace_leftovers(dir / "a.json");
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{".a.json.tmp-0123456789a", ".a.json.tmp-ABCDEFGHIJKL", ".a.json.tmp-folder000000",
                                      ".b.json.tmp-0123456789az", "a.json", "a.json.tmp-0123456789az"}));
  remove_replace_leftovers(dir / "missing-folder" / "a.json");  // nothing to list: nothing happens
}

std::vector<FileStep> g_seen;
void record_step(FileStep step, const fs::path&) { g_seen.push_back(step); }

TEST(FileSteps, EveryChangingOperationTellsTheHookFirst) {
  testing::TempFolder dir;
  set_file_step_hook(record_step);
  create_folders(dir / "sub");
  replace_file(dir / "sub" / "a.json", "x");
  write_new_file(dir / "b", "y", Flush::Later);
  move_if_absent(dir / "b", dir / "c");
  remove_file(dir / "c");
  EXPECT_THROW(remove_empty_folder(dir / "sub" / "missing"), FileError);
  set_file_step_hook(nullptr);
  read_file(dir / "sub" / "a.json");  // reading is no step
  const std::vector<FileStep> expected = {
      FileStep::CreateFolder, FileStep::CreateFile, FileStep::WriteFile, FileStep::FlushFile,  FileStep::Move,
      FileStep::CreateFile,   FileStep::WriteFile,  FileStep::Move,      FileStep::RemoveFile, FileStep::RemoveFolder};
  EXPECT_EQ(g_seen, expected);
}

// The program's own files are read only as what it wrote there: a regular file within its bound. Anything else
// fails at once, with a text that names the file and what it is, without waiting on a FIFO, following a link or
// reading a device.
TEST(RegularFiles, OnlyARegularFileWithinItsBoundIsRead) {
  testing::TempFolder dir;
  write_bytes(dir / "small.json", "{}");
  write_bytes(dir / "limit.json", std::string(16, 'x'));
  write_bytes(dir / "big.json", std::string(17, 'x'));
  fs::create_directories(dir / "folder.json");
  EXPECT_EQ(read_regular_file(dir / "small.json", 16), "{}");
  EXPECT_EQ(read_regular_file(dir / "limit.json", 16), std::string(16, 'x'));
  EXPECT_EQ(read_regular_file(dir / "limit.json", 1 << 20), std::string(16, 'x'));

  const std::string link = "é um link, e não um arquivo comum.", other = "não é um arquivo comum.";
  std::vector<std::tuple<fs::path, std::uint64_t, int, std::string>> refused = {
      {dir / "big.json", 16, EFBIG, "passa do limite de 16 bytes."},
      {dir / "big.json", 1, EFBIG, "passa do limite de 1 byte."},
      {dir / "folder.json", 16, EISDIR, "é uma pasta, e não um arquivo comum."},
  };
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero.json");
  fs::create_symlink(dir / "small.json", dir / "link.json");
  refused.emplace_back(dir / "fifo.json", 16, EINVAL, other);
  refused.emplace_back(dir / "zero.json", std::uint64_t{2} << 30, ELOOP, link);
  refused.emplace_back(dir / "link.json", 16, ELOOP, link);
  refused.emplace_back("/dev/zero", std::uint64_t{2} << 30, EINVAL, other);
  // Sparse: as large as it says, without the disk.
  write_bytes(dir / "huge.json", "");
  fs::resize_file(dir / "huge.json", (std::uint64_t{1} << 30) + 1);
  refused.emplace_back(dir / "huge.json", std::uint64_t{1} << 30, EFBIG, "passa do limite de 1 GiB.");
#else
  // The device, not a file, on Windows before 11 (and under Wine).
  refused.emplace_back(dir / "NUL.json", 16, EINVAL, other);
#endif
  for (const auto& [path, limit, code, what] : refused) {
    try {
      read_regular_file(path, limit);
      ADD_FAILURE() << "read " << path;
    } catch (const FileError& error) {
      EXPECT_EQ(error.code(), code) << path;
      EXPECT_EQ(error.what(), "O arquivo " + base::path_text(path) + " não foi lido: " + what);
    }
  }
  try {
    read_regular_file(dir / "missing.json", 16);
    ADD_FAILURE() << "read a missing file";
  } catch (const FileError& error) {
    EXPECT_EQ(error.code(), ENOENT);
  }
}

}  // namespace
}  // namespace velkor::platform
