// The open project's watch: what another program changes in the folder reaches the page; what this program
// wrote, and what the build, the IDE and the metadata folder hold, does not.
#include "projects/project_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "project_fixture.h"
#include "projects/commands.h"
#include "records/codec.h"
#include "records/project_records.h"
#include "support/fake_app.h"

namespace velkor::projects {
namespace {

using testing::put_file;
namespace fs = std::filesystem;

class ProjectWatchTest : public testing::ProjectFixture {
 protected:
  /// The folder-changed events sent so far, read back.
  std::vector<records::DesktopProjectFolderChangedEvent> events() const {
    std::vector<records::DesktopProjectFolderChangedEvent> out;
    for (const auto& sent : app_.events()) {
      EXPECT_EQ(sent.name, kProjectFolderChangedEvent);
      out.push_back(records::from_json_text<records::DesktopProjectFolderChangedEvent>(sent.payload));
    }
    return out;
  }
  /// Waits for the `count`th event and answers its paths (empty after the deadline).
  std::vector<std::string> paths_of_event(std::size_t count) {
    if (!app_.wait_for_events(count, 10000)) return {};
    return events().at(count - 1).paths;
  }

  velkor::testing::FakeApp app_;
  ProjectWatch watch_;
};

TEST_F(ProjectWatchTest, NamesWhatAnotherProgramChangedAndLeavesOutTheBuildTheIdeAndItsOwnWrites) {
  const fs::path project = root_ / "p";
  records::DesktopProjectCreatePayload create;
  create.basePath = project.string();
  create.version = "1.21.11";
  create.loader = "Fabric";
  create.prompt = "";
  create.mod = {"Ruby", "ruby", "", {{"build.gradle", "plugins {}\n"}, {"src/Main.java", "class Main {}\n"}}};
  const SavedProject created = create_project(create);
  fs::create_directories(project / "build");
  fs::create_directories(project / ".idea");

  records::DesktopProjectOpenPayload open{project.string()};
  ASSERT_TRUE(project_watch_folder(watch_, app_, open));
  // Watching the same folder again keeps the one watch.
  ASSERT_TRUE(project_watch_folder(watch_, app_, open));

  // The build and the IDE write into their folders; the program saves its own change.
  put_file(project / "build/classes/Main.class", "bytes");
  put_file(project / ".idea/workspace.xml", "<xml/>");
  records::DesktopProjectSavePayload save;
  save.path = project.string();
  save.version = "1.21.11";
  save.loader = "Fabric";
  save.mod = {"Ruby", "ruby", "", {{"build.gradle", "plugins {}\n"}, {"src/Main.java", "class Main { int x; }\n"}}};
  save.fileBases = created.folder->bases;
  save.removedFiles = std::map<std::string, std::string>{};
  save_project(std::move(save));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  // Then the IDE saves a file of the mod: that alone is named.
  put_file(project / "src/Other.java", "class Other {}\n");
  EXPECT_EQ(paths_of_event(1), (std::vector<std::string>{"src/Other.java"}));
  EXPECT_EQ(events().at(0).path, project.string());
  EXPECT_FALSE(events().at(0).overflow);

  // A file the program wrote, changed outside afterwards, is named again.
  put_file(project / "src/Main.java", "class Main { /* IDE */ }\n");
  EXPECT_EQ(paths_of_event(2), (std::vector<std::string>{"src/Main.java"}));
}

TEST_F(ProjectWatchTest, ABlankPathStopsAndAnotherFolderReplacesTheWatch) {
  const fs::path first = root_ / "a";
  const fs::path second = root_ / "b";
  fs::create_directories(first);
  fs::create_directories(second);
  ASSERT_TRUE(project_watch_folder(watch_, app_, {first.string()}));
  ASSERT_TRUE(project_watch_folder(watch_, app_, {second.string()}));
  put_file(first / "old.txt", "no longer watched");
  put_file(second / "new.txt", "watched");
  EXPECT_EQ(paths_of_event(1), (std::vector<std::string>{"new.txt"}));
  EXPECT_EQ(events().at(0).path, second.string());

  EXPECT_FALSE(project_watch_folder(watch_, app_, {"  "}));
  put_file(second / "after.txt", "not watched");
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(app_.events().size(), 1u);
  // A folder that is not there cannot be watched: the call fails, and nothing is watched.
  EXPECT_ANY_THROW(project_watch_folder(watch_, app_, {(root_ / "missing").string()}));
}

}  // namespace
}  // namespace velkor::projects
