// Which stopped-save journals an open acts on: only one sealed on this machine for this folder, and then only
// on the files the manifests manage; its snapshot only while it holds what the journal says. Also the newest
// snapshot's note, believed only while its file holds what the note says.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "project_fixture.h"
#include "projects/commands.h"
#include "projects/manifest.h"
#include "projects/mod_files.h"
#include "projects/save_journal.h"
#include "records/codec.h"
#include "support/skip.h"

namespace velkor::projects {
namespace {

using testing::put_file;
using testing::read_bytes;
namespace fs = std::filesystem;

records::GeneratedModPayload mod_a() { return {"Trust", "trust", "", {{"a.txt", "a1"}, {"gone.txt", "g1"}}}; }
records::GeneratedModPayload mod_b() { return {"Trust", "trust", "", {{"a.txt", "a2"}, {"new.txt", "n2"}}}; }

// What a cloned repository could carry in its metadata folder: a snapshot that writes a repository hook and
// overwrites a file, and the stale list of a journal that deletes the user's own files.
records::GeneratedModPayload planted_mod() {
  return {"Trust", "trust", "", {{".git/config", "[core]\n\tfsmonitor = touch pwned\n"}, {"a.txt", "planted"}}};
}
const std::vector<std::string> kPlantedStale = {"notes.txt", "docs/notes.md", "gone.txt"};

records::DesktopLocalProjectSnapshot snapshot_of(const std::string& id, const records::GeneratedModPayload& mod) {
  return {id, 1, "1.21", "Fabric", "autosave", mod};
}

class SaveJournal : public testing::ProjectFixture {
 protected:
  // A project saved at mod_a, with files of the user's own beside it.
  fs::path project(const std::string& name) {
    const fs::path folder = root_ / name;
    records::DesktopProjectCreatePayload create;
    create.basePath = folder.string();
    create.version = "1.21";
    create.loader = "Fabric";
    create.mod = mod_a();
    project_create(create);
    put_file(folder / "notes.txt", "mine");
    put_file(folder / "docs/notes.md", "mine too");
    return folder;
  }

  // The page's save of `mod` into `folder`, each file with the base an open of the folder gives it and the files
  // the mod no longer has as removed.
  static records::DesktopProjectSavePayload based_save(const fs::path& folder,
                                                       const records::GeneratedModPayload& mod) {
    const OpenedProject opened = open_project({folder.string()});
    records::DesktopProjectSavePayload save;
    save.path = folder.string();
    save.version = "1.21";
    save.loader = "Fabric";
    save.mod = mod;
    save.fileBases = opened.folder.bases;
    save.removedFiles.emplace();
    for (const auto& [path, base] : opened.folder.bases) {
      bool kept = false;
      for (const auto& file : mod.files) kept = kept || file.path == path;
      if (!kept && path != "notes.txt" && path != "docs/notes.md") save.removedFiles->emplace(path, base);
    }
    return save;
  }

  // The files an open shows, by path.
  static std::map<std::string, std::string> shown(const OpenedProject& opened) {
    std::map<std::string, std::string> files;
    for (const auto& file : opened.manifest.mod.files) files.emplace(file.path, file.content);
    return files;
  }

  // The manifest of `folder` as a save of `mod` would leave it.
  static records::DesktopLocalProjectManifest saved_as(const fs::path& folder,
                                                       const records::GeneratedModPayload& mod) {
    records::DesktopLocalProjectManifest m = read_project_manifest(folder.string());
    m.mod = mod;
    m.managedFiles = collect_managed_files(mod.files);
    return m;
  }
};

// A journal the folder brought, in every form it can take, is left alone: no file changes, the open shows the
// folder's files as they are and names those that differ from the manifest's version.
TEST_F(SaveJournal, AJournalNotSealedHereForThisFolderChangesNothing) {
  const fs::path elsewhere = project("elsewhere");
  // A genuine journal of this machine's, sealed for another folder, then copied along with its snapshot.
  records::DesktopLocalProjectManifest planted = read_project_manifest(elsewhere.string());
  planted.mod = planted_mod();
  planted.managedFiles = {".git/config", "a.txt"};
  const std::string planted_id = write_project_snapshot(elsewhere, planted, "autosave");
  write_save_journal(elsewhere, planted_id, snapshot_digest(planted), planted, kPlantedStale);
  const std::string copied = read_bytes(elsewhere / ".velkor/.save-journal.json");
  const std::string copied_snapshot = read_bytes(elsewhere / ".velkor/snapshots" / (planted_id + ".json"));
  // The journal as an earlier version wrote it, without a seal.
  const std::string unsealed = R"({"snapshotId":"snapshot-planted","stale":["notes.txt","docs/notes.md","gone.txt"],)"
                               R"("manifest":)" +
                               records::to_compact_json(planted) + "}";
  std::string forged = copied;
  forged.replace(forged.find(R"("seal":")") + 8, 8, "00000000");
  const std::pair<const char*, std::string> journals[] = {
      {"unsealed", unsealed},
      {"sealed for another folder", copied},
      {"with a forged seal", forged},
      {"damaged", copied.substr(0, copied.size() / 2)},
  };
  for (const auto& [what, journal] : journals) {
    SCOPED_TRACE(what);
    const fs::path folder = project(std::string("p-") + what);
    // A save stopped midway would have left a file of the newer version: the open must not show it.
    put_file(folder / "a.txt", "half");
    put_file(folder / ".velkor/.save-journal.json", journal);
    put_file(folder / ".velkor/snapshots/snapshot-planted.json",
             records::to_pretty_json(snapshot_of("snapshot-planted", planted_mod())));
    put_file(folder / ".velkor/snapshots" / (planted_id + ".json"), copied_snapshot);

    const OpenedProject opened = open_project({folder.string()});
    EXPECT_EQ(opened.notice, std::string(kIgnoredJournalNotice) +
                                 " Diferem da versão salva no manifesto: a.txt, docs/notes.md e notes.txt.");
    EXPECT_EQ(shown(opened),
              (std::map<std::string, std::string>{
                  {"a.txt", "half"}, {"docs/notes.md", "mine too"}, {"gone.txt", "g1"}, {"notes.txt", "mine"}}));
    EXPECT_FALSE(fs::exists(folder / ".git"));
    EXPECT_EQ(read_bytes(folder / "notes.txt"), "mine");
    EXPECT_EQ(read_bytes(folder / "docs/notes.md"), "mine too");
    EXPECT_EQ(read_bytes(folder / "gone.txt"), "g1");
    EXPECT_EQ(read_bytes(folder / "a.txt"), "half");
    EXPECT_EQ(read_bytes(folder / ".velkor/.save-journal.json"), journal);

    // The next save is the user's own and replaces the journal.
    project_save(based_save(folder, mod_b()));
    EXPECT_FALSE(fs::exists(folder / ".velkor/.save-journal.json"));
    EXPECT_EQ(read_bytes(folder / "notes.txt"), "mine");
    EXPECT_EQ(read_bytes(folder / "a.txt"), "a2");
    EXPECT_FALSE(fs::exists(folder / "gone.txt"));
    EXPECT_EQ(open_project({folder.string()}).notice, std::nullopt);
  }
}

// A journal of this machine's for this folder is finished, and removes only files the manifest before it
// manages.
// The key that seals this machine's journals is read only as a regular file of a key's size: a FIFO or a link (to
// /dev/zero, say) in its place holds no save up, and is replaced by a key of this machine; what a link led to stays.
TEST_F(SaveJournal, AKeyFileThatIsNoRegularFileIsReplacedNeverWaitedOnOrFollowed) {
  VELKOR_SKIP_ON_WINDOWS("FIFOs and links in the data folder are the Linux cases");
#ifndef _WIN32
  const fs::path folder = project("p");
  const fs::path key = data_ / "VelkorAI" / "projects" / "save-journal.key";
  fs::create_directories(key.parent_path());
  put_file(root_ / "outside.key", std::string(64, 'a'));
  const std::function<void()> plants[] = {
      [&] { ASSERT_EQ(::mkfifo(key.c_str(), 0600), 0); },
      [&] { fs::create_symlink("/dev/zero", key); },
      [&] { fs::create_symlink(root_ / "outside.key", key); },
  };
  bool b = true;
  for (const auto& plant : plants) {
    fs::remove(key);
    plant();
    auto save = std::async(std::launch::async, [&] { project_save(based_save(folder, b ? mod_b() : mod_a())); });
    if (save.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      // Let a save stuck on the FIFO go, so that the test ends.
      const int writer = ::open(key.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
      ADD_FAILURE() << "the save waited on " << key;
    }
    save.get();
    b = !b;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(key)));
    const std::string text = read_bytes(key);
    EXPECT_EQ(text.size(), 64u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
  }
  EXPECT_EQ(read_bytes(folder / "a.txt"), "a2");  // every save went through
  EXPECT_EQ(read_bytes(root_ / "outside.key"), std::string(64, 'a'));
#endif
}

TEST_F(SaveJournal, ASealedJournalIsFinishedWithinTheManagedFiles) {
  const fs::path folder = project("p");
  const records::DesktopLocalProjectManifest m = saved_as(folder, mod_b());
  const std::string id = write_project_snapshot(folder, m, "autosave");
  write_save_journal(folder, id, snapshot_digest(m), m, {"gone.txt", "notes.txt", "docs/notes.md"});

  const OpenedProject opened = open_project({folder.string()});
  EXPECT_EQ(opened.notice, std::nullopt);
  EXPECT_EQ(shown(opened),
            (std::map<std::string, std::string>{
                {"a.txt", "a2"}, {"docs/notes.md", "mine too"}, {"new.txt", "n2"}, {"notes.txt", "mine"}}));
  EXPECT_EQ(read_bytes(folder / "a.txt"), "a2");
  EXPECT_EQ(read_bytes(folder / "new.txt"), "n2");
  EXPECT_FALSE(fs::exists(folder / "gone.txt"));
  EXPECT_EQ(read_bytes(folder / "notes.txt"), "mine");
  EXPECT_EQ(read_bytes(folder / "docs/notes.md"), "mine too");
  EXPECT_FALSE(fs::exists(folder / ".velkor/.save-journal.json"));
}

// A snapshot file replaced after the journal named it (a restored backup, a sync) does not roll the project
// forward to what it holds now: the project goes back to the manifest's version.
TEST_F(SaveJournal, AReplacedSnapshotGoesBackToTheManifest) {
  const fs::path folder = project("p");
  const records::DesktopLocalProjectManifest m = saved_as(folder, mod_b());
  const std::string id = write_project_snapshot(folder, m, "autosave");
  write_save_journal(folder, id, snapshot_digest(m), m, {"gone.txt"});
  records::GeneratedModPayload older = mod_b();
  older.files[0].content = "a0";
  put_file(folder / ".velkor/snapshots" / (id + ".json"), records::to_pretty_json(snapshot_of(id, older)));

  const OpenedProject opened = open_project({folder.string()});
  EXPECT_EQ(opened.notice, std::nullopt);
  EXPECT_EQ(shown(opened),
            (std::map<std::string, std::string>{
                {"a.txt", "a1"}, {"docs/notes.md", "mine too"}, {"gone.txt", "g1"}, {"notes.txt", "mine"}}));
  EXPECT_EQ(read_bytes(folder / "a.txt"), "a1");
  EXPECT_EQ(read_bytes(folder / "gone.txt"), "g1");
  EXPECT_FALSE(fs::exists(folder / "new.txt"));
  EXPECT_FALSE(fs::exists(folder / ".velkor/.save-journal.json"));
}

// The page's save writes only what changed: a stopped one is finished, forward or back, on the files it was
// writing or removing alone, and a file changed outside meanwhile keeps the change either way.
TEST_F(SaveJournal, AStoppedSaveOfThePageTouchesOnlyItsOwnFiles) {
  for (const bool snapshot_holds : {true, false}) {
    SCOPED_TRACE(snapshot_holds ? "forward from the snapshot" : "back to the manifest");
    const fs::path folder = project(snapshot_holds ? "forward" : "back");
    const records::DesktopLocalProjectManifest before = read_project_manifest(folder.string());
    records::DesktopLocalProjectManifest m =
        saved_as(folder, {"Trust", "trust", "", {{"a.txt", "a2"}, {"gone.txt", "g1"}, {"new.txt", "n2"}}});
    const std::string id = write_project_snapshot(folder, m, "autosave");
    const std::vector<std::string> written = {"a.txt", "new.txt"};
    write_save_journal(folder, id, snapshot_digest(m), m, {}, before.lastSavedAt, &written);
    // Half of the save happened; then gone.txt changed outside.
    put_file(folder / "new.txt", "half");
    put_file(folder / "gone.txt", "changed outside");
    if (!snapshot_holds) put_file(folder / ".velkor/snapshots" / (id + ".json"), "{}");

    const OpenedProject opened = open_project({folder.string()});
    EXPECT_EQ(opened.notice, std::nullopt);
    EXPECT_EQ(read_bytes(folder / "gone.txt"), "changed outside");
    EXPECT_EQ(read_bytes(folder / "notes.txt"), "mine");
    if (snapshot_holds) {
      EXPECT_EQ(read_bytes(folder / "a.txt"), "a2");
      EXPECT_EQ(read_bytes(folder / "new.txt"), "n2");
    } else {
      EXPECT_EQ(read_bytes(folder / "a.txt"), "a1");
      EXPECT_FALSE(fs::exists(folder / "new.txt"));
    }
    EXPECT_FALSE(fs::exists(folder / ".velkor/.save-journal.json"));
  }
}

// A journal holds for the manifest it was written over only. Put back after later saves (a backup, a sync), it
// rolls nothing back: it is removed, and the project stays as the last save left it. Once the save's own
// manifest is in place, only the journal was left to remove.
TEST_F(SaveJournal, AJournalIsBoundToTheManifestItWasWrittenOver) {
  const fs::path folder = project("p");
  const records::DesktopLocalProjectManifest before = read_project_manifest(folder.string());
  const records::DesktopLocalProjectManifest m = saved_as(folder, mod_b());
  const std::string id = write_project_snapshot(folder, m, "autosave");
  write_save_journal(folder, id, snapshot_digest(m), m, {"gone.txt"}, before.lastSavedAt);
  const std::string journal = read_bytes(folder / ".velkor/.save-journal.json");
  clear_save_journal(folder);

  // Two saves acknowledged since.
  project_save(based_save(folder, {"Trust", "trust", "", {{"a.txt", "a3"}, {"gone.txt", "g3"}}}));
  project_save(based_save(folder, {"Trust", "trust", "", {{"a.txt", "a4"}, {"gone.txt", "g4"}}}));
  put_file(folder / ".velkor/.save-journal.json", journal);
  const OpenedProject opened = open_project({folder.string()});
  EXPECT_EQ(opened.notice, std::nullopt);
  EXPECT_EQ(read_bytes(folder / "a.txt"), "a4");
  EXPECT_EQ(read_bytes(folder / "gone.txt"), "g4");
  EXPECT_FALSE(fs::exists(folder / "new.txt"));
  EXPECT_FALSE(fs::exists(folder / ".velkor/.save-journal.json"));

  // The save's own manifest in place: nothing is rolled again, the journal goes.
  records::DesktopLocalProjectManifest now = read_project_manifest(folder.string());
  records::DesktopLocalProjectManifest done = now;
  write_save_journal(folder, id, snapshot_digest(m), done, {"gone.txt"}, now.lastSavedAt - 1);
  put_file(folder / "a.txt", "edited after");
  EXPECT_EQ(finish_interrupted_save(folder), StoppedSave::Finished);
  EXPECT_EQ(read_bytes(folder / "a.txt"), "edited after");
  EXPECT_FALSE(fs::exists(folder / ".velkor/.save-journal.json"));
}

// The newest snapshot's note stands for its file only while the file holds what the note says: a save of the
// same mod after the file was replaced writes a snapshot of its own, so that its journal names one that holds it.
TEST_F(SaveJournal, TheNewestSnapshotNoteIsCheckedAgainstItsFile) {
  const fs::path folder = project("p");
  records::DesktopProjectSavePayload save;
  save.path = folder.string();
  save.version = "1.21";
  save.loader = "Fabric";
  save.mod = mod_b();
  project_save(save);
  const records::DesktopLocalProjectManifest m = saved_as(folder, mod_b());
  const std::optional<std::string> newest = newest_snapshot_equal_to(folder, m, snapshot_digest(m));
  ASSERT_TRUE(newest.has_value());
  ASSERT_TRUE(read_checked_snapshot(folder, *newest, snapshot_digest(m)).has_value());

  records::GeneratedModPayload older = mod_b();
  older.files[0].content = "a0";
  put_file(folder / ".velkor/snapshots" / (*newest + ".json"), records::to_pretty_json(snapshot_of(*newest, older)));
  EXPECT_EQ(newest_snapshot_equal_to(folder, m, snapshot_digest(m)), std::nullopt);
  EXPECT_EQ(read_checked_snapshot(folder, *newest, snapshot_digest(m)), std::nullopt);

  project_save(save);
  const std::optional<std::string> again = newest_snapshot_equal_to(folder, m, snapshot_digest(m));
  ASSERT_TRUE(again.has_value());
  EXPECT_NE(*again, *newest);
  EXPECT_EQ(read_checked_snapshot(folder, *again, snapshot_digest(m))->mod, mod_b());
}

}  // namespace
}  // namespace velkor::projects
