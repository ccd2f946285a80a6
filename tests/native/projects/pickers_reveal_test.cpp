// The folder pickers with a scripted dialog, and revealing with recording file-manager programs on PATH.
#include <gtest/gtest.h>

#include <deque>

#include "base/failure.h"
#include "project_fixture.h"
#include "projects/commands.h"
#include "support/fake_app.h"
#include "support/skip.h"

namespace velkor::projects {
namespace {

using testing::put_file;
using testing::read_bytes;
namespace fs = std::filesystem;

class Pickers : public testing::ProjectFixture {};

TEST_F(Pickers, AnswerThePathAsGivenOrNull) {
  velkor::testing::FakeApp app;
  // Each pick takes the next answer, so the order here must match the five calls below. No choice
  // at all is a cancelled dialog; a choice without a path carries the error text that ends up in
  // the failure.
  app.scripted_dialogs().answers = {std::nullopt, core::DialogChoice{fs::path(" D:\\Meus Mods/ "), ""},
                                    core::DialogChoice{std::nullopt, "uri não local"},
                                    core::DialogChoice{fs::path("/w"), ""},
                                    core::DialogChoice{std::nullopt, "sem caminho"}};
  EXPECT_EQ(project_pick_folder(app), std::nullopt);
  // The outer spaces and the trailing slash survive: a picked path is handed on untrimmed.
  EXPECT_EQ(project_pick_folder(app), " D:\\Meus Mods/ ");
  try {
    project_pick_folder(app);
    ADD_FAILURE();
  } catch (const base::Failure& f) {
    EXPECT_STREQ(f.what(), "Falha ao resolver caminho selecionado: uri não local");
  }
  EXPECT_EQ(project_pick_workspace(app), "/w");
  try {
    project_pick_workspace(app);
    ADD_FAILURE();
  } catch (const base::Failure& f) {
    EXPECT_STREQ(f.what(), "Falha ao resolver workspace selecionado: sem caminho");
  }
  // Every pick asks for a folder, including the cancelled and failed ones, so five answers give
  // five titles in call order.
  std::vector<std::string> titles;
  for (const auto& request : app.scripted_dialogs().folder_requests) titles.push_back(request.title);
  EXPECT_TRUE(app.scripted_dialogs().save_requests.empty());
  EXPECT_EQ(titles, (std::vector<std::string>{"Selecione a pasta do projeto", "Selecione a pasta do projeto",
                                              "Selecione a pasta do projeto", "Selecione a pasta workspace",
                                              "Selecione a pasta workspace"}));
  // Picking alone adds nothing to the recent projects; not even the two successful picks create
  // the file.
  EXPECT_FALSE(fs::exists(recents_file()));
}

class Reveal : public testing::ProjectFixture {
 protected:
  void SetUp() override {
    VELKOR_SKIP_ON_WINDOWS(
        "the Linux reveal goes through gdbus and xdg-open (the explorer command line is tested apart)");
    ProjectFixture::SetUp();
    bin_ = root_ / "bin";
    fs::create_directories(bin_);
    const char* path = std::getenv("PATH");
    // The test's folder comes first, so a recorder placed there is found before an installed
    // program of the same name.
    path_.set(bin_.string() + ":" + (path ? path : ""));
  }
  // A program that writes each argument on a line of its log and ends with `code`.
  void recorder(const std::string& name, int code) {
    const fs::path script = bin_ / name;
    // The log is created even when there are no arguments, so a missing log means the program
    // never ran. Each run replaces the log of the one before.
    put_file(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log(name).string() +
                         "'\nexit " + std::to_string(code) + "\n");
    fs::permissions(script, fs::perms::owner_all);
  }
  fs::path log(const std::string& name) const { return root_ / (name + ".log"); }

  fs::path bin_;
  // Starts from the present PATH, so building the fixture changes nothing before SetUp. An unset
  // PATH needs its own branch because a string cannot be made from a null pointer.
  velkor::testing::ScopedEnv path_{
      "PATH", std::getenv("PATH") ? std::optional<std::string>(std::getenv("PATH")) : std::nullopt};
};

TEST_F(Reveal, MissingPathStartsNothing) {
  recorder("gdbus", 0);
  recorder("xdg-open", 0);
  // Both recorders would report success, so false can only come from the missing path.
  EXPECT_FALSE(project_reveal_in_explorer({(root_ / "missing").string()}));
  EXPECT_FALSE(fs::exists(log("gdbus")));
  EXPECT_FALSE(fs::exists(log("xdg-open")));
}

TEST_F(Reveal, FileManagerShowsTheFileSelected) {
  recorder("gdbus", 0);
  recorder("xdg-open", 0);
  put_file(root_ / "my project/run me.sh", "echo no");
  // Unlike a picked path, this one loses its outer spaces; those inside it stay.
  EXPECT_TRUE(project_reveal_in_explorer({"  " + (root_ / "my project/run me.sh").string() + " "}));
  const std::string args = read_bytes(log("gdbus"));
  EXPECT_NE(args.find("org.freedesktop.FileManager1.ShowItems\n"), std::string::npos) << args;
  // The file goes out as a one-element list holding a URI, each space written as %20: "my project"
  // becomes "my%20project".
  EXPECT_NE(args.find("['file://" + root_.string() + "/my%20project/run%20me.sh']\n"), std::string::npos) << args;
  EXPECT_FALSE(fs::exists(log("xdg-open")));
}

TEST_F(Reveal, WithoutAFileManagerTheFolderIsOpened) {
  // A non-zero exit from gdbus is what sends the reveal on to xdg-open.
  recorder("gdbus", 1);
  const fs::path folder = root_ / "my project";
  put_file(folder / "f.txt", "x");
  recorder("xdg-open", 0);
  EXPECT_TRUE(project_reveal_in_explorer({folder.string()}));
  EXPECT_EQ(read_bytes(log("xdg-open")), folder.string() + "\n");  // one argument, spaces kept
  // For a file the file's folder is opened, never the file itself.
  recorder("xdg-open", 3);
  EXPECT_FALSE(project_reveal_in_explorer({(folder / "f.txt").string()}));
  EXPECT_EQ(read_bytes(log("xdg-open")), folder.string() + "\n");
}

TEST_F(Reveal, NoProgramToStartFailsWithTheSystemText) {
  // Only the empty folder is left on PATH, so neither program can be found. The target exists,
  // which gets the call past the missing-path answer: a program that cannot start throws, while
  // one that exits with an error gives false.
  path_.set(bin_.string());
  fs::create_directories(root_ / "d");
  try {
    project_reveal_in_explorer({(root_ / "d").string()});
    ADD_FAILURE() << "no failure";
  } catch (const base::Failure& f) {
    EXPECT_STREQ(f.what(), "No such file or directory");
  }
}

}  // namespace
}  // namespace velkor::projects
