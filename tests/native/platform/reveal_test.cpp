// The command lines that show a path in the file manager, built as pure functions.
#include <gtest/gtest.h>

#include "platform/reveal.h"

namespace velkor::platform {
namespace {

TEST(ExplorerCommandLine, FolderAndSelectedFile) {
  EXPECT_EQ(explorer_command_line("C:\\mods\\x", true), "explorer C:\\mods\\x");
  EXPECT_EQ(explorer_command_line("D:\\Meus Mods", true), "explorer \"D:\\Meus Mods\"");
  // Quotes appear only when the path has a space. The final backslash is doubled, or it would
  // escape the closing quote.
  EXPECT_EQ(explorer_command_line("D:\\Meus Mods\\", true), "explorer \"D:\\Meus Mods\\\\\"");
  EXPECT_EQ(explorer_command_line("D:\\a b\\x.txt", false), "explorer /select,\"D:\\a b\\x.txt\"");
}

TEST(FileManagerRequest, ShowsFoldersOrSelectsItems) {
  // Each UTF-8 byte outside the plain set is encoded, so ç becomes %C3%A7. Encoding the apostrophe
  // as %27 keeps it from ending the single-quoted list item checked below.
  EXPECT_EQ(file_uri("/tmp/a b/ç'x"), "file:///tmp/a%20b/%C3%A7%27x");
  const auto folder = file_manager_dbus_arguments("/tmp/p", true);
  EXPECT_EQ(folder[7], "org.freedesktop.FileManager1.ShowFolders");
  EXPECT_EQ(folder[8], "['file:///tmp/p']");
  EXPECT_EQ(file_manager_dbus_arguments("/tmp/p/f.txt", false)[7], "org.freedesktop.FileManager1.ShowItems");
}

}  // namespace
}  // namespace velkor::platform
