// Listing snapshots answers them without their mods, holding one snapshot at a time, and gives its memory back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/memory.h"
#include "project_fixture.h"
#include "projects/commands.h"
#include "projects/manifest.h"
#include "records/codec.h"

namespace velkor::projects {
namespace {

namespace fs = std::filesystem;
using testing::put_file;

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
long status_kb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  }
  return -1;
}

// Starts a new peak at the present size; false where the kernel does not offer it.
bool reset_peak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

class ListingMemory : public testing::ProjectFixture {};

TEST_F(ListingMemory, TheListCarriesNoModAndHoldsOneSnapshotAtATime) {
  // 500 snapshots of a 40 kB mod: the list shows 240 of them, without their mods.
  const fs::path project = root_ / "p";
  std::string content;
  for (int line = 0; content.size() < 40000; ++line) content += "  \"line\" " + std::to_string(line) + "\tok\n";
  for (int i = 0; i < 500; ++i) {
    records::DesktopLocalProjectSnapshot s{"snapshot-" + std::to_string(i), i, "1.21", "Fabric", "autosave", {}};
    s.mod = {"m", "m", "", {{"src/Main" + std::to_string(i) + ".java", content}}};
    put_file(project / ".velkor/snapshots" / (s.id + ".json"), records::to_pretty_json(s));
  }
  platform::release_free_memory();
  const long idle = status_kb("VmRSS");
  if (idle < 0 || !reset_peak()) GTEST_SKIP() << "no peak figures on this system";

  std::string answer = project_list_snapshots_json({project.string()});
  const long peak_above_idle = status_kb("VmHWM") - idle;
  const long answer_kb = static_cast<long>(answer.size() / 1024);
  std::printf("listing: answer %ld kB, peak above idle %ld kB\n", answer_kb, peak_above_idle);
  EXPECT_EQ(answer.find("\"mod\""), std::string::npos);
  EXPECT_EQ(answer.find("line"), std::string::npos);
  EXPECT_NE(answer.find("\"id\":\"snapshot-499\",\"createdAt\":499,\"version\":\"1.21\",\"loader\":\"Fabric\","
                        "\"source\":\"autosave\"}"),
            std::string::npos);
  EXPECT_LT(answer_kb, 240);
  EXPECT_LT(peak_above_idle, 6 * 1024);

  std::string().swap(answer);
  const long after = status_kb("VmRSS");
  std::printf("listing: resident after the answer went %ld kB above idle\n", after - idle);
  EXPECT_LT(after - idle, 4 * 1024);
}

// Opening many small files holds little more than their bytes while it runs, and keeps nothing once the answer
// is gone.
TEST_F(ListingMemory, OpeningManySmallFilesGivesTheMemoryBack) {
  const fs::path project = root_ / "p";
  records::DesktopProjectCreatePayload create;
  create.basePath = project.string();
  create.version = "1.21";
  create.loader = "Fabric";
  create.mod = {"m", "m", "", {{"src/first.txt", "x"}}};
  project_create(create);
  records::DesktopLocalProjectManifest m = read_project_manifest(project.string());
  const std::string content(100, 'x');
  for (int i = 0; i < 20000; ++i) {
    const std::string path = "src/f" + std::to_string(i % 50) + "/" + std::to_string(i);
    put_file(project / path, content);
    m.managedFiles.push_back(path);
  }
  write_project_manifest(project, m);
  m = {};
  // A first open touches what any open does once; the figures are those of the second.
  (void)project_open_json({project.string()});
  platform::release_free_memory();
  const long idle = status_kb("VmRSS");
  if (idle < 0 || !reset_peak()) GTEST_SKIP() << "no peak figures on this system";

  std::string answer = project_open_json({project.string()});
  const long peak_above_idle = status_kb("VmHWM") - idle;
  const long answer_kb = static_cast<long>(answer.size() / 1024);
  std::printf("open: answer %ld kB, peak above idle %ld kB\n", answer_kb, peak_above_idle);
  EXPECT_NE(answer.find(R"({"path":"src/f49/19999","content":")" + content + R"("})"), std::string::npos);
  EXPECT_LT(peak_above_idle, 8 * answer_kb);

  std::string().swap(answer);
  const long after = status_kb("VmRSS");
  std::printf("open: resident after the answer went %ld kB above idle\n", after - idle);
  EXPECT_LT(after - idle, 6 * 1024);
}

}  // namespace
}  // namespace velkor::projects
