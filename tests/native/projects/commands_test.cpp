// Creating, saving and opening projects, snapshots and the recents, through the command bodies.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "base/base64.h"
#include "base/failure.h"
#include "platform/file_steps.h"
#include "project_fixture.h"
#include "projects/commands.h"
#include "projects/file_bases.h"
#include "projects/manifest.h"
#include "projects/mod_file_rules.h"
#include "projects/recents.h"
#include "projects/snapshots.h"
#include "projects/staging.h"
#include "records/codec.h"
#include "records/json.h"
#include "support/failure_text.h"
#include "support/skip.h"

namespace velkor::projects {
namespace {

using namespace std::string_literals;
using testing::put_file;
using testing::read_bytes;
namespace fs = std::filesystem;

using velkor::testing::failure_text;

records::GeneratedModPayload sample_mod() {
  return {"Ruby Tools",
          "rubytools",
          "Ferramentas",
          {{"src/main/java/Mod.java", "class Mod {}\n"}, {"assets/icon.png", "AAEC"}}};
}

records::DesktopProjectCreatePayload create_payload(const fs::path& base) {
  records::DesktopProjectCreatePayload p;
  p.basePath = base.string();
  p.version = "1.21.11";
  p.loader = "Fabric";
  p.prompt = "";
  p.mod = sample_mod();
  return p;
}

records::DesktopProjectSavePayload save_payload(const std::string& path, const records::GeneratedModPayload& mod) {
  records::DesktopProjectSavePayload p;
  p.path = path;
  p.version = "1.21.11";
  p.loader = "Fabric";
  p.mod = mod;
  return p;
}

std::vector<fs::path> snapshot_files(const fs::path& project) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(project / ".velkor/snapshots")) out.push_back(e.path());
  return out;
}

records::DesktopLocalProjectManifest stored_manifest(const fs::path& project) {
  return records::from_json_text<records::DesktopLocalProjectManifest>(read_bytes(project / ".velkor/project.json"));
}

class Commands : public testing::ProjectFixture {};

TEST_F(Commands, CreateWritesTheWholeProject) {
  const fs::path project = root_ / "deep/new/project";
  auto payload = create_payload(project);
  payload.basePath = "  " + project.string() + "\t";
  payload.projectName = "  Meu Projeto ";
  payload.mod.name = " Ruby Tools ";
  payload.projectNameMode = "INDEPENDENT";
  const auto m = project_create(payload);

  EXPECT_EQ(m.id.rfind("project-", 0), 0u);
  EXPECT_EQ(m.id.size(), 8u + 36u);
  EXPECT_EQ(m.name, "Meu Projeto");
  EXPECT_EQ(m.projectPath, project.string());
  EXPECT_EQ(m.createdAt, m.lastOpenedAt);
  EXPECT_EQ(m.createdAt, m.lastSavedAt);
  EXPECT_FALSE(m.prompt.has_value());
  EXPECT_FALSE(m.lastSyncedAt.has_value());
  EXPECT_FALSE(m.lastBuildStatus.has_value());
  EXPECT_EQ(m.projectNameMode, "independent");
  EXPECT_EQ(m.mod, payload.mod);  // the mod is kept untouched
  EXPECT_EQ(m.managedFiles, (std::vector<std::string>{"assets/icon.png", "src/main/java/Mod.java"}));

  EXPECT_EQ(read_bytes(project / "assets/icon.png"), "\x00\x01\x02"s);
  const std::string manifest_text = read_bytes(project / ".velkor/project.json");
  EXPECT_EQ(manifest_text, records::to_pretty_json(m));
  EXPECT_EQ(manifest_text.back(), '}');
  EXPECT_EQ(read_bytes(project / ".velkor/sync.json"), R"({"queue":[],"lastError":null})");

  const auto snapshots = snapshot_files(project);
  ASSERT_EQ(snapshots.size(), 1u);
  const std::string snapshot_text = read_bytes(snapshots[0]);
  EXPECT_EQ(snapshot_text.back(), '}');
  const auto snapshot = records::from_json_text<records::DesktopLocalProjectSnapshot>(snapshot_text);
  EXPECT_EQ(snapshots[0].filename().string(), snapshot.id + ".json");
  EXPECT_EQ(snapshot.id.rfind("snapshot-", 0), 0u);
  EXPECT_EQ(snapshot.source, "create");
  EXPECT_EQ(snapshot.mod, m.mod);
  EXPECT_EQ(snapshot_text, records::to_pretty_json(snapshot));  // written field by field, same bytes

  const auto recents = load_recent_projects_store();
  ASSERT_EQ(recents.recentProjects.size(), 1u);
  EXPECT_EQ(recents.recentProjects[0].path, project.string());
  EXPECT_TRUE(recents.recentWorkspaces.empty());
  EXPECT_EQ(read_bytes(recents_file()).back(), '}');
}

TEST_F(Commands, CreateRefusals) {
  auto payload = create_payload(root_ / "p");
  payload.mod.name = "   ";
  payload.version = " ";
  EXPECT_EQ(failure_text([&] { project_create(payload); }), "Projeto inválido: nome e modid são obrigatórios.");
  payload.mod.name = "x";
  EXPECT_EQ(failure_text([&] { project_create(payload); }), "Projeto inválido: versão e loader são obrigatórios.");
  payload.version = "1.21";
  payload.loader = "\n";
  EXPECT_EQ(failure_text([&] { project_create(payload); }), "Projeto inválido: versão e loader são obrigatórios.");
  payload.loader = "Fabric";
  payload.basePath = "  ";
  EXPECT_EQ(failure_text([&] { project_create(payload); }), "Caminho de pasta vazio.");

  put_file(root_ / "hidden/.keep", "");
  payload.basePath = (root_ / "hidden").string();
  EXPECT_EQ(failure_text([&] { project_create(payload); }),
            "A pasta escolhida não está vazia. Selecione uma pasta nova/vazia.");
  put_file(root_ / "file", "x");
  payload.basePath = (root_ / "file").string();
  EXPECT_EQ(failure_text([&] { project_create(payload); }), "Destino de projeto existe, mas não é uma pasta.");

  payload.basePath = (root_ / "twice").string();
  project_create(payload);
  EXPECT_EQ(failure_text([&] { project_create(payload); }),
            "A pasta escolhida não está vazia. Selecione uma pasta nova/vazia.");
}

TEST_F(Commands, RefusedCreateTakesBackOnlyTheFoldersItMade) {
  auto payload = create_payload(root_ / "made/p");
  payload.mod.files.push_back({"..\\evil.txt", "x"});
  EXPECT_EQ(failure_text([&] { project_create(payload); }), "Path traversal detectado: ..\\evil.txt");
  EXPECT_FALSE(fs::exists(root_ / "made"));  // the project folder and the missing folder above it
  EXPECT_FALSE(fs::exists(recents_file()));

  // A folder that was there (empty) stays, and so does a workspace that was there.
  fs::create_directories(root_ / "there");
  payload.basePath = (root_ / "there").string();
  EXPECT_NE(failure_text([&] { project_create(payload); }), "<no failure>");
  EXPECT_TRUE(fs::is_directory(root_ / "there"));
  EXPECT_TRUE(fs::is_empty(root_ / "there"));
  payload.basePath = root_.string();
  payload.mode = "workspace";
  EXPECT_NE(failure_text([&] { project_create(payload); }), "<no failure>");
  EXPECT_FALSE(fs::exists(root_ / "rubytools"));
  EXPECT_TRUE(fs::is_directory(root_));

  // A failure midway (a file the mod needs as a folder) takes back the files written as well.
  payload.mode.reset();
  payload.basePath = (root_ / "midway").string();
  payload.mod.files = {{"a.txt", "1"}, {"a.txt/b.txt", "2"}};
  EXPECT_NE(failure_text([&] { project_create(payload); }), "<no failure>");
  EXPECT_FALSE(fs::exists(root_ / "midway"));

  payload.mod = sample_mod();
  payload.basePath = (root_ / "made/p").string();
  EXPECT_NO_THROW(project_create(payload));
}

// The metadata folder is the program's: a mod file that names it would plant a save journal, a restore point
// or a manifest; one in a repository's folder would plant a hook or a config that names a command. Such a save
// or create is refused before anything is written.
TEST_F(Commands, ModFilesNeverReachTheMetadataFolder) {
  const fs::path project = root_ / "p";
  project_create(create_payload(project));
  put_file(project / "notes.txt", "mine");
  const std::string manifest = read_bytes(project / ".velkor/project.json");
  const std::size_t snapshots = snapshot_files(project).size();
  for (const std::string planted :
       {".velkor/.save-journal.json", ".VELKOR\\snapshots\\snapshot-x.json", "/.Velkor/project.json",
        ".git/hooks/pre-commit", "./.GIT\\config", "lib/.Git/config"}) {
    auto mod = sample_mod();
    mod.files.push_back({planted, "[\"notes.txt\"]"});
    EXPECT_EQ(failure_text([&] { project_save(save_payload(project.string(), mod)); }),
              "Path traversal detectado: " + planted);
    auto create = create_payload(root_ / "fresh");
    create.mod = mod;
    EXPECT_EQ(failure_text([&] { project_create(create); }), "Path traversal detectado: " + planted);
    EXPECT_FALSE(fs::exists(root_ / "fresh"));
  }
  EXPECT_EQ(read_bytes(project / ".velkor/project.json"), manifest);
  EXPECT_EQ(snapshot_files(project).size(), snapshots);
  EXPECT_FALSE(fs::exists(project / ".velkor/.save-journal.json"));
  EXPECT_FALSE(fs::exists(project / ".git"));
  EXPECT_FALSE(fs::exists(project / "lib"));
  project_open({project.string()});
  EXPECT_EQ(read_bytes(project / "notes.txt"), "mine");
}

TEST_F(Commands, CreateInWorkspace) {
  auto payload = create_payload(root_ / "ws");
  payload.basePath = (root_ / "ws").string() + "/";
  payload.mode = " WorkSpace ";
  payload.folderName = "  __Ruby_Tools 2__  ";
  const auto m = project_create(payload);
  EXPECT_EQ(m.projectPath, (root_ / "ws").string() + "/ruby-tools-2");
  EXPECT_TRUE(fs::exists(root_ / "ws/ruby-tools-2/.velkor/project.json"));

  payload.folderName.reset();
  payload.basePath = (root_ / "ws").string();
  const auto second = project_create(payload);  // named after the mod id
  EXPECT_EQ(second.projectPath, velkor::testing::native_text(root_ / "ws/rubytools"));
  const auto recents = load_recent_projects_store();
  EXPECT_EQ(recents.recentWorkspaces, std::vector<std::string>{(root_ / "ws").string()});
  ASSERT_EQ(recents.recentProjects.size(), 2u);
  EXPECT_EQ(recents.recentProjects[0].path, second.projectPath);

  put_file(root_ / "plainfile", "x");
  payload.basePath = (root_ / "plainfile").string();
  const std::string text = failure_text([&] { project_create(payload); });
  EXPECT_EQ(text, "Not a directory");
}

TEST_F(Commands, SaveMergesThePayload) {
  const fs::path project = root_ / "p";
  auto create = create_payload(project);
  create.prompt = " faça um mod ";
  create.remoteProjectId = " remote-1 ";
  const auto created = project_create(create);
  EXPECT_EQ(created.prompt, "faça um mod");
  EXPECT_EQ(created.remoteProjectId, "remote-1");

  auto mod = sample_mod();
  mod.name = "  Novo Nome ";
  mod.modid = " novo ";
  mod.description = " desc ";
  auto save = save_payload(" " + project.string() + " ", mod);
  save.version = " 1.21.4 ";
  save.remoteProjectId = "  ";
  save.lastBuildStatus = " success ";
  save.lastSyncedAt = -5;
  auto m = project_save(save);
  EXPECT_EQ(m.id, created.id);
  EXPECT_EQ(m.createdAt, created.createdAt);
  EXPECT_EQ(m.version, "1.21.4");
  EXPECT_FALSE(m.prompt.has_value());        // an absent prompt drops the stored one
  EXPECT_EQ(m.remoteProjectId, "remote-1");  // blank keeps the stored value
  EXPECT_EQ(m.lastBuildStatus, "success");
  EXPECT_EQ(m.lastSyncedAt, -5);
  EXPECT_EQ(m.name, "  Novo Nome ");  // linked: the mod's name as given
  EXPECT_EQ(m.modid, " novo ");
  EXPECT_EQ(m.description, " desc ");
  EXPECT_EQ(m.projectNameMode, "linked");
  EXPECT_EQ(m.lastOpenedAt, m.lastSavedAt);
  EXPECT_EQ(stored_manifest(project), m);

  save.lastBuildStatus.reset();
  save.lastSyncedAt.reset();
  save.projectNameMode = "independent";
  save.mod.name = "Outro";
  m = project_save(save);
  EXPECT_EQ(m.lastBuildStatus, "success");
  EXPECT_EQ(m.lastSyncedAt, -5);
  EXPECT_EQ(m.name, "  Novo Nome ");  // independent keeps the name
  save.projectNameMode.reset();
  m = project_save(save);
  EXPECT_EQ(m.projectNameMode, "independent");  // absent keeps the stored mode
  EXPECT_EQ(m.name, "  Novo Nome ");
  save.projectNameMode = " ";
  m = project_save(save);
  EXPECT_EQ(m.projectNameMode, "linked");
  EXPECT_EQ(m.name, "Outro");
  save.projectName = " Fixo ";
  m = project_save(save);
  EXPECT_EQ(m.name, "Fixo");
}

TEST_F(Commands, TheWrittenProjectsAnswerIsTheManifestWithoutTheModsFiles) {
  const fs::path project = root_ / "p";
  const auto created = project_create(create_payload(project));
  auto mod = sample_mod();
  mod.description = "nova \"descri\xc3\xa7\xc3\xa3o\"";
  const auto saved = project_save(save_payload(project.string(), mod));
  ASSERT_FALSE(saved.lastSyncedAt.has_value());
  for (const auto& m : {created, saved}) {
    const std::string full = records::to_compact_json(m);
    const std::string head = full.substr(0, full.find(R"(,"mod":{)"));
    const std::string expected = head + R"(,"mod":{"name":)" + json::to_compact(json::Value(m.mod.name)) +
                                 R"(,"modid":)" + json::to_compact(json::Value(m.mod.modid)) + R"(,"description":)" +
                                 json::to_compact(json::Value(m.mod.description)) + "}}";
    EXPECT_EQ(written_project_json(m), expected);
  }
  // Every other key as the manifest has it, lastSyncedAt included as null.
  EXPECT_NE(written_project_json(saved).find(R"("lastSavedAt":)" + std::to_string(saved.lastSavedAt) +
                                             R"(,"lastSyncedAt":null,"lastBuildStatus":null,)"),
            std::string::npos);
}

TEST_F(Commands, SaveReplacesFilesAndWritesOneSnapshotEach) {
  const fs::path project = root_ / "p";
  project_create(create_payload(project));
  auto mod = sample_mod();
  mod.files = {{"assets/icon.png", "AAE="}, {"new/B.java", "b"}};
  const auto m = project_save(save_payload(project.string(), mod));
  EXPECT_FALSE(fs::exists(project / "src"));  // stale file removed and its folders pruned
  EXPECT_EQ(read_bytes(project / "assets/icon.png"), "\x00\x01"s);
  EXPECT_EQ(m.managedFiles, (std::vector<std::string>{"assets/icon.png", "new/B.java"}));
  // A save of the mod the newest snapshot holds writes none; a changed mod writes one again.
  project_save(save_payload(project.string(), mod));
  ASSERT_EQ(project_list_snapshots({project.string()}).snapshots.size(), 2u);
  const auto first_mod = mod;
  mod.files[1].content = "b2";
  project_save(save_payload(project.string(), mod));
  project_save(save_payload(project.string(), first_mod));
  const auto list = project_list_snapshots({project.string()});
  ASSERT_EQ(list.snapshots.size(), 4u);
  std::size_t of_first = 0, of_changed = 0;
  for (const auto& s : list.snapshots) {
    if (s.source != "autosave") continue;
    const auto whole = project_read_snapshot({project.string(), s.id});
    ASSERT_TRUE(whole.has_value());
    of_first += whole->mod == first_mod;
    of_changed += whole->mod == mod;
    EXPECT_EQ(s.version, m.version);
    EXPECT_EQ(s.loader, m.loader);
  }
  EXPECT_EQ(of_first, 2u);  // saved again after a change: a new restore point
  EXPECT_EQ(of_changed, 1u);

  // Snapshots removed by hand: the same mod saved again writes a restore point of its own.
  fs::remove_all(project / ".velkor/snapshots");
  project_save(save_payload(project.string(), first_mod));
  EXPECT_EQ(project_list_snapshots({project.string()}).snapshots.size(), 1u);
}

TEST_F(Commands, LargeSaveWritesTheRecordsAndTheFilesByteForByte) {
  // Contents longer than the writer's buffer, with escapes and non-ASCII text around its long runs, and
  // binaries decoded one after another into one buffer (a longer one, then a shorter one).
  const fs::path project = root_ / "big";
  project_create(create_payload(project));
  std::string text;
  for (int i = 0; i < 9000; ++i) text += (i % 1000 == 0) ? "\"\\\n\u00e9 \xC3\xA9\x01" : "abcdefghijklmnopq";
  std::string long_bytes(300000, '\0'), short_bytes = "\x05\x06\x07";
  for (std::size_t i = 0; i < long_bytes.size(); ++i) long_bytes[i] = static_cast<char>(i * 131 + 7);
  auto mod = sample_mod();
  mod.files = {{"assets/long.png", "data:image/png;base64," + base::base64::encode(long_bytes)},
               {"assets/short.png", base::base64::encode(short_bytes)},
               {"src/Big.java", text}};
  const auto m = project_save(save_payload(project.string(), mod));
  EXPECT_EQ(m.mod, mod);
  EXPECT_EQ(read_bytes(project / "assets/long.png"), long_bytes);
  EXPECT_EQ(read_bytes(project / "assets/short.png"), short_bytes);
  EXPECT_EQ(read_bytes(project / "src/Big.java"), text);
  EXPECT_EQ(read_bytes(project / ".velkor/project.json"), records::to_pretty_json(m));
  for (const fs::path& file : snapshot_files(project)) {
    const std::string stored = read_bytes(file);
    const auto snapshot = records::from_json_text<records::DesktopLocalProjectSnapshot>(stored);
    EXPECT_EQ(stored, records::to_pretty_json(snapshot));
    if (snapshot.source == "autosave") {
      EXPECT_EQ(snapshot.mod, mod);
    }
  }
  for (const auto& e : fs::directory_iterator(project / ".velkor")) {
    EXPECT_FALSE(is_temporary_name(e.path().filename().string())) << e.path();
  }
}

TEST_F(Commands, SaveFailures) {
  const fs::path project = root_ / "p";
  fs::create_directories(project);
  EXPECT_EQ(
      failure_text([&] { project_save(save_payload(project.string(), sample_mod())); }),
      "Projeto inválido. Não foi encontrado " + velkor::testing::native_text(project / ".velkor/project.json") + ".");
  EXPECT_EQ(failure_text([&] { project_save(save_payload(" \n", sample_mod())); }), "Caminho de pasta vazio.");

  project_create(create_payload(project));
  const std::string before = read_bytes(project / ".velkor/project.json");
  const std::vector<fs::path> snapshots_before = snapshot_files(project);
  auto mod = sample_mod();
  mod.files.push_back({"bad.png", "AAE"});
  EXPECT_EQ(failure_text([&] { project_save(save_payload(project.string(), mod)); }),
            "Falha ao decodificar binário Base64 em bad.png: Invalid padding");
  EXPECT_EQ(read_bytes(project / ".velkor/project.json"), before);
  EXPECT_EQ(snapshot_files(project), snapshots_before);  // the restore point made beside went too
  for (const auto& e : fs::directory_iterator(project / ".velkor")) {
    EXPECT_FALSE(is_temporary_name(e.path().filename().string())) << e.path();  // the staged files went
  }

  put_file(project / ".velkor/project.json", "\xEF\xBB\xBF" + before);
  EXPECT_EQ(failure_text([&] { project_save(save_payload(project.string(), sample_mod())); }),
            "project.json inválido: expected value at line 1 column 1");
  put_file(project / ".velkor/project.json", "{\"id\": \"\xFF\"}");
  EXPECT_EQ(
      failure_text([&] { project_save(save_payload(project.string(), sample_mod())); }),
      "Projeto inválido. Não foi encontrado " + velkor::testing::native_text(project / ".velkor/project.json") + ".");
  std::string with_null = before;
  with_null.replace(with_null.find("\"managedFiles\": ["), 17, "\"managedFiles\": null, \"x\": [");
  put_file(project / ".velkor/project.json", with_null);
  EXPECT_EQ(failure_text([&] {
              project_save(save_payload(project.string(), sample_mod()));
            }).rfind("project.json inválido: invalid type: null, expected a sequence at line ", 0),
            0u);
}

// A save reads the manifest before it without its files' contents, yet refuses a faulty one with the very text
// of a whole read, and keeps every other field of it.
TEST_F(Commands, ASaveReadsTheManifestBeforeItAsAnOutlineWithTheSameFaults) {
  const fs::path project = root_ / "outline";
  project_create(create_payload(project));
  const std::string good = read_bytes(project / ".velkor/project.json");
  const records::DesktopLocalProjectManifest whole = read_project_manifest(project.string());
  records::DesktopLocalProjectManifest outlined =
      records::with_mod(read_project_manifest_outline(project.string()), whole.mod);
  EXPECT_EQ(outlined, whole);

  const std::size_t open = good.find("\"content\": \"") + 11;  // the opening quote of a file's content
  const std::size_t close = good.find('"', open + 1);
  ASSERT_LT(close, good.size());
  const auto inside = [&](const std::string& text) { return good.substr(0, open + 1) + text + good.substr(open + 1); };
  const std::string cases[] = {
      good.substr(0, open) + "5" + good.substr(close + 1),  // not a string
      inside("a\\qb"),                                      // a bad escape
      inside("a\tb"),                                       // a raw control character
      inside("\xC3\x28"),                                   // bad UTF-8 in the text
      inside("\\ud800"),                                    // a lone surrogate escape
  };
  for (const std::string& text : cases) {
    put_file(project / ".velkor/project.json", text);
    const std::string expected = failure_text([&] { read_project_manifest(project.string()); });
    SCOPED_TRACE(expected);
    EXPECT_TRUE(expected.starts_with("project.json inválido: ") || expected.starts_with("Projeto inválido."));
    EXPECT_EQ(failure_text([&] { project_save(save_payload(project.string(), sample_mod())); }), expected);
    EXPECT_EQ(read_bytes(project / ".velkor/project.json"), text) << "a refused save leaves the manifest";
  }
}

TEST_F(Commands, SaveOfAMovedProjectWithoutManagedList) {
  const fs::path old_place = root_ / "old";
  project_create(create_payload(old_place));
  // Drop managedFiles from the stored manifest: the stored mod's files count as managed.
  auto stored = stored_manifest(old_place);
  stored.managedFiles.clear();
  std::string text = records::to_pretty_json(stored);
  const std::size_t at = text.find("  \"managedFiles\": [],\n");
  ASSERT_NE(at, std::string::npos);
  text.erase(at, std::string("  \"managedFiles\": [],\n").size());
  put_file(old_place / ".velkor/project.json", text);
  fs::rename(old_place, root_ / "moved");

  auto mod = sample_mod();
  mod.files = {{"assets/icon.png", "AAEC"}};
  const auto m = project_save(save_payload((root_ / "moved").string(), mod));
  EXPECT_EQ(m.projectPath, (root_ / "moved").string());
  EXPECT_EQ(stored_manifest(root_ / "moved").projectPath, m.projectPath);
  EXPECT_FALSE(fs::exists(root_ / "moved/src/main/java/Mod.java"));
}

TEST_F(Commands, SyncFileIsCreatedOnceAndNeverRewritten) {
  VELKOR_SKIP_UNDER_WINE("Wine cannot create symbolic links");
  const fs::path project = root_ / "p";
  project_create(create_payload(project));
  put_file(project / ".velkor/sync.json", "changed");
  project_save(save_payload(project.string(), sample_mod()));
  EXPECT_EQ(read_bytes(project / ".velkor/sync.json"), "changed");
  fs::remove(project / ".velkor/sync.json");
  project_open({project.string()});
  EXPECT_EQ(read_bytes(project / ".velkor/sync.json"), R"({"queue":[],"lastError":null})");
  // A dangling link named sync.json is not followed.
  fs::remove(project / ".velkor/sync.json");
  fs::create_symlink(root_ / "elsewhere.json", project / ".velkor/sync.json");
  project_save(save_payload(project.string(), sample_mod()));
  EXPECT_FALSE(fs::exists(root_ / "elsewhere.json"));
}

TEST_F(Commands, BinaryFilesSurviveSaveAndReopenByteForByte) {
  // Bytes no UTF-8 reader would keep: a zip header, invalid sequences and NULs, as in a mod's own wrapper jar.
  auto bytes_of = [](std::string seed) {
    std::string bytes = "PK\x03\x04"s + seed;
    for (int i = 0; i < 600; ++i) bytes.push_back(static_cast<char>((i * 73 + 11) & 0xff));
    return bytes;
  };
  std::pair<std::string, std::string> binaries[] = {
      {"gradle/wrapper/gradle-wrapper.jar", bytes_of("jar")},
      {"libs/Helper.class", "\xCA\xFE\xBA\xBE\x00\x00\x00\x41"s + bytes_of("class")},
      {"src/main/resources/data/demo/structure/tower.nbt", "\x1F\x8B\x08\x00"s + bytes_of("nbt")},
      {"schematics/tower.schem", "\x1F\x8B\x08\x00"s + bytes_of("schem")},
      {"release/pack.zip", bytes_of("zip")},
  };
  const fs::path project = root_ / "wrapper";
  auto payload = create_payload(project);
  payload.mod.files = {{"build.gradle", "plugins {}\n"}};
  for (const auto& [path, bytes] : binaries) payload.mod.files.push_back({path, base::base64::encode(bytes)});
  project_create(payload);
  // The wrapper jar replaced by the user's own tools, never through the program.
  binaries[0].second = bytes_of("own") + "\xFF\xFE\x80";
  put_file(project / binaries[0].first, binaries[0].second);

  const auto opened = project_open({project.string()});
  for (const auto& [path, bytes] : binaries) {
    const auto found = std::find_if(opened.mod.files.begin(), opened.mod.files.end(),
                                    [&](const records::ModFilePayload& file) { return file.path == path; });
    ASSERT_NE(found, opened.mod.files.end()) << path;
    EXPECT_EQ(found->content, base::base64::encode(bytes)) << path;
    EXPECT_EQ(read_bytes(project / path), bytes) << path;
  }

  // What the page sends back unchanged is written back unchanged.
  project_save(save_payload(project.string(), opened.mod));
  const auto reopened = project_open({project.string()});
  EXPECT_EQ(reopened.mod.files, opened.mod.files);
  for (const auto& [path, bytes] : binaries) EXPECT_EQ(read_bytes(project / path), bytes) << path;
}

// Files whose names say text but whose bytes are none: opened as Base64 data URLs, written back as their bytes.
TEST_F(Commands, FilesOfTextNamesThatAreNoTextSurviveOpenAndSaveByteForByte) {
  const std::pair<std::string, std::string> files[] = {
      {"gradlew", "#!/bin/sh\n# Copyright \xA9 2015 the original authors.\nexec java \"$@\"\n"},  // Latin-1
      {"art/sprite.png.bak", "\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR"s},
      {"art/sprite.aseprite", "\xE0\xA5\x00\x00\xFF\xFE"s},
      {"notes.txt", "data:x;base64,QQ=="},  // a text that reads as a data URL
  };
  const fs::path project = root_ / "latin1";
  auto payload = create_payload(project);
  payload.mod.files = {{"build.gradle", "plugins {}\n"}};
  for (const auto& [path, bytes] : files) payload.mod.files.push_back({path, file_content(path, std::string(bytes))});
  project_create(payload);
  for (const auto& [path, bytes] : files) EXPECT_EQ(read_bytes(project / path), bytes) << path;

  const auto opened = project_open({project.string()});
  for (const auto& [path, bytes] : files) {
    const auto found = std::find_if(opened.mod.files.begin(), opened.mod.files.end(),
                                    [&](const records::ModFilePayload& file) { return file.path == path; });
    ASSERT_NE(found, opened.mod.files.end()) << path;
    EXPECT_TRUE(found->content.starts_with("data:application/octet-stream;base64,")) << path;
  }
  project_save(save_payload(project.string(), opened.mod));
  for (const auto& [path, bytes] : files) EXPECT_EQ(read_bytes(project / path), bytes) << path;
  EXPECT_EQ(project_open({project.string()}).mod.files, opened.mod.files);
}

TEST_F(Commands, ExecutableFilesStayExecutableThroughCreateOpenAndSave) {
  VELKOR_SKIP_ON_WINDOWS("POSIX permission bits");
  const auto executable = [](const fs::path& file) {
    return (fs::status(file).permissions() & fs::perms::owner_exec) != fs::perms::none;
  };
  const fs::path project = root_ / "scripts";
  auto payload = create_payload(project);
  payload.mod.files = {{"gradlew", "data:application/octet-stream;base64,IyEvYmluL3NoCiMgqQo="},
                       {"scripts/run.sh", "#!/usr/bin/env bash\necho run\n"},
                       {"scripts/helper", "echo helper\n"},
                       {"scripts/quiet.sh", "#!/bin/sh\n"},
                       {"build.gradle", "plugins {}\n"},
                       // Only a text file whose first line is an interpreter line is a script.
                       {"icon.png", "IyEvYmluL3NoCg=="},  // "#!/bin/sh\n"
                       {".envrc", "#!/usr/bin/env bash\nuse flake\n"},
                       {"notes.md", "#!important\n"}};
  project_create(payload);
  EXPECT_TRUE(executable(project / "gradlew"));
  EXPECT_TRUE(executable(project / "scripts/run.sh"));
  for (const char* plain : {"scripts/helper", "build.gradle", "icon.png", ".envrc", "notes.md"}) {
    EXPECT_FALSE(executable(project / plain)) << plain;
  }

  // The user's own choices stand: a script made executable without "#!", a script made plain.
  fs::permissions(project / "scripts/helper", fs::perms::owner_exec, fs::perm_options::add);
  fs::permissions(project / "scripts/quiet.sh", fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::remove);
  auto opened = project_open({project.string()});
  for (auto& file : opened.mod.files) {
    if (file.path == "scripts/run.sh") file.content += "echo edited\n";
  }
  project_save(save_payload(project.string(), opened.mod));
  EXPECT_EQ(read_bytes(project / "scripts/run.sh"), "#!/usr/bin/env bash\necho run\necho edited\n");
  EXPECT_TRUE(executable(project / "gradlew"));
  EXPECT_TRUE(executable(project / "scripts/run.sh"));
  EXPECT_TRUE(executable(project / "scripts/helper"));
  EXPECT_FALSE(executable(project / "scripts/quiet.sh"));
  EXPECT_FALSE(executable(project / "build.gradle"));
}

TEST_F(Commands, OpenReloadsFilesFromTheFolder) {
  const fs::path project = root_ / "p";
  auto payload = create_payload(project);
  payload.mod.files = {{"a.txt", "a"}, {"b.txt", "b"}, {"c.png", "AAEC"}};
  const auto created = project_create(payload);
  fs::remove(project / "b.txt");
  put_file(project / "a.txt", "edited\r\n");
  put_file(project / ".velkor/project.json",
           read_bytes(project / ".velkor/project.json").insert(1, "\n  \"unknown\": [1, {}],"));

  const auto m = project_open({"  " + project.string() + "  "});
  EXPECT_EQ(m.projectPath, project.string());
  EXPECT_EQ(m.mod.files, (std::vector<records::ModFilePayload>{{"a.txt", "edited\r\n"}, {"c.png", "AAEC"}}));
  EXPECT_EQ(m.managedFiles, (std::vector<std::string>{"a.txt", "c.png"}));
  EXPECT_EQ(m.lastSavedAt, created.lastSavedAt);
  EXPECT_GE(m.lastOpenedAt, created.lastOpenedAt);
  EXPECT_EQ(m.mod.name, created.mod.name);
  const std::string stored = read_bytes(project / ".velkor/project.json");
  EXPECT_EQ(stored, records::to_pretty_json(m));
  EXPECT_EQ(stored.find("unknown"), std::string::npos);
  EXPECT_EQ(snapshot_files(project).size(), 1u);  // opening writes no snapshot
}

TEST_F(Commands, OpenShowsTheFolderNeverTheStoredCopy) {
  const fs::path project = root_ / "p";
  auto payload = create_payload(project);
  payload.mod.files = {{"a.txt", "a"}, {"b.txt", "b"}};
  project_create(payload);
  // Removed outside: the project no longer has it, and nothing comes back from the manifest.
  fs::remove(project / "a.txt");
  auto opened = open_project({project.string()});
  EXPECT_EQ(opened.manifest.mod.files, (std::vector<records::ModFilePayload>{{"b.txt", "b"}}));
  EXPECT_EQ(opened.manifest.managedFiles, std::vector<std::string>{"b.txt"});
  EXPECT_FALSE(opened.notice.has_value());

  // A refused entry and one that cannot be read are named with their reason and kept; the others still come
  // from the folder, and so do files added outside (but not the build's outputs beside a build script).
  put_file(project / "a.txt", "on disk");
  put_file(project / "added/New.java", "class New {}");
  put_file(project / "build.gradle", "plugins {}");
  put_file(project / "build/libs/mod.jar", "jar");
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((project / "pipe.txt").c_str(), 0600), 0);
#else
  fs::create_directories(project / "pipe.txt");  // no FIFO there: a folder is no file either, and is left out
#endif
  auto stored = stored_manifest(project);
  stored.managedFiles = {"../x.txt", "a.txt", "b.txt", "pipe.txt"};
  stored.projectNameMode.reset();
  put_file(project / ".velkor/project.json", records::to_pretty_json(stored));
  opened = open_project({project.string()});
  EXPECT_EQ(
      opened.manifest.mod.files,
      (std::vector<records::ModFilePayload>{
          {"a.txt", "on disk"}, {"added/New.java", "class New {}"}, {"b.txt", "b"}, {"build.gradle", "plugins {}"}}));
  EXPECT_EQ(opened.manifest.projectNameMode, "linked");
  ASSERT_TRUE(opened.notice.has_value());
  EXPECT_NE(opened.notice->find("../x.txt (Path traversal detectado: ../x.txt)"), std::string::npos) << *opened.notice;
  EXPECT_EQ(opened.folder.bases.at("a.txt"), content_digest("on disk"));
  EXPECT_EQ(opened.folder.bases.size(), 4u);
#ifndef _WIN32
  EXPECT_EQ(opened.manifest.managedFiles,
            (std::vector<std::string>{"a.txt", "added/New.java", "b.txt", "build.gradle", "pipe.txt"}));
  ASSERT_EQ(opened.folder.unreadable.size(), 2u);
  EXPECT_EQ(opened.folder.unreadable[0].path, "../x.txt");
  EXPECT_EQ(opened.folder.unreadable[1].path, "pipe.txt");
  EXPECT_NE(opened.notice->find("pipe.txt (não é um arquivo comum)"), std::string::npos) << *opened.notice;

  // A save that knows the bases neither writes over the unreadable file nor removes it.
  auto save = save_payload(project.string(), opened.manifest.mod);
  save.fileBases = opened.folder.bases;
  save.removedFiles = std::map<std::string, std::string>{{"pipe.txt", content_digest("")}};
  const SavedProject saved = save_project(std::move(save));
  EXPECT_TRUE(fs::is_fifo(project / "pipe.txt"));
  EXPECT_NE(std::find(saved.manifest.managedFiles.begin(), saved.manifest.managedFiles.end(), "pipe.txt"),
            saved.manifest.managedFiles.end());
#endif
}

// A file of the mod, or a folder of it, replaced by a link that leads out of the project: the save that knows the
// bases keeps that file as it is and names it; wherever a save must still refuse, the refusal names the link and
// the way out. Nothing outside changes either way.
TEST_F(Commands, ALinkLeadingOutIsKeptAndNamedOrRefusedWithTheWayOut) {
  VELKOR_SKIP_UNDER_WINE("Wine cannot create symbolic links");
  const fs::path project = root_ / "p";
  auto create = create_payload(project);
  create.mod.files = {{"notes.txt", "n0"}, {"src/A.java", "a0"}};
  const SavedProject created = create_project(create);
  const fs::path outside = root_ / "outside";
  put_file(outside / "secret.txt", "secret");
  fs::remove(project / "notes.txt");
  fs::create_symlink(outside / "secret.txt", project / "notes.txt");
  const std::string way_out =
      "Não foi possível salvar notes.txt: o arquivo é um link que leva para fora da pasta do projeto. "
      "Substitua o link por um arquivo comum ou remova-o.";

  // The whole-mod save (no bases) writes every file it is sent: it refuses, and says what to do.
  auto mod = create.mod;
  mod.files[0].content = "n1";
  EXPECT_EQ(failure_text([&] { project_save(save_payload(project.string(), mod)); }), way_out);

  // The save with the bases keeps the link and names it, and saves the rest, whether or not the program changed it.
  for (const std::string notes : {"n0", "n1"}) {
    auto save =
        save_payload(project.string(), {"Ruby Tools", "rubytools", "", {{"notes.txt", notes}, {"src/A.java", "a1"}}});
    save.fileBases = created.folder->bases;
    const SavedProject saved = save_project(std::move(save));
    ASSERT_EQ(saved.folder->unreadable.size(), 1u) << notes;
    EXPECT_EQ(saved.folder->unreadable[0],
              (records::DesktopUnreadableFile{"notes.txt", "link que leva para fora da pasta do projeto"}));
    EXPECT_EQ(read_bytes(project / "src/A.java"), "a1");
  }

  // A new file in a folder that leads out is a write the save cannot make: refused, naming the folder.
  fs::create_directory_symlink(outside, project / "assets");
  auto save = save_payload(project.string(), {"Ruby Tools", "rubytools", "", {{"assets/x.png", "AAEC"}}});
  save.fileBases = std::map<std::string, std::string>{};
  EXPECT_EQ(failure_text([&] { save_project(std::move(save)); }),
            "Não foi possível salvar assets/x.png: a pasta assets é um link que leva para fora da pasta do projeto. "
            "Substitua o link por uma pasta comum ou remova-o.");
  EXPECT_TRUE(fs::is_symlink(project / "notes.txt"));
  EXPECT_EQ(read_bytes(outside / "secret.txt"), "secret");
  EXPECT_FALSE(fs::exists(outside / "x.png"));
}

TEST_F(Commands, OpenUsesModFilesWhenNothingIsManaged) {
  const fs::path project = root_ / "p";
  project_create(create_payload(project));
  put_file(project / "src/A.java", "A");
  auto stored = stored_manifest(project);
  stored.mod.files = {{"src\\A.java", "old"}};
  stored.managedFiles.clear();
  put_file(project / ".velkor/project.json", records::to_pretty_json(stored));
  const auto m = project_open({project.string()});
  EXPECT_EQ(m.mod.files,
            (std::vector<records::ModFilePayload>{
                {"assets/icon.png", "AAEC"}, {"src/A.java", "A"}, {"src/main/java/Mod.java", "class Mod {}\n"}}));
}

// The page's save: each file written only where the folder still holds its base. Every case of a file that
// changed in the program, in the folder, in both or in neither, for files kept, new and removed.
TEST_F(Commands, ASaveWritesOnlyWhereTheFolderStillHoldsItsBase) {
  const fs::path project = root_ / "p";
  auto create = create_payload(project);
  create.mod.files = {{"same.txt", "s0"},    {"ours.txt", "o0"},           {"theirs.txt", "t0"},
                      {"both.txt", "b0"},    {"gone-there.txt", "g0"},     {"edited-gone.txt", "e0"},
                      {"removed.txt", "r0"}, {"removed-edited.txt", "x0"}, {"same-both.txt", "q0"}};
  const SavedProject created = create_project(create);
  const std::map<std::string, std::string> bases = created.folder->bases;
  // Outside, meanwhile:
  put_file(project / "theirs.txt", "t1 from the IDE");
  put_file(project / "both.txt", "b1 from the IDE");
  fs::remove(project / "gone-there.txt");
  fs::remove(project / "edited-gone.txt");
  put_file(project / "removed-edited.txt", "x1 from the IDE");
  put_file(project / "same-both.txt", "q1");
  put_file(project / "appeared.txt", "a1 from the IDE");

  auto save = save_payload(project.string(), {"Ruby Tools", "rubytools", "", {}});
  save.mod.files = {{"same.txt", "s0"},      {"ours.txt", "o1 here"},  {"theirs.txt", "t0"},
                    {"both.txt", "b1 here"}, {"gone-there.txt", "g0"}, {"edited-gone.txt", "e1 here"},
                    {"same-both.txt", "q1"}, {"new.txt", "n1 here"},   {"appeared.txt", "a1 here"}};
  save.fileBases = bases;
  save.fileBases->erase("removed.txt");
  save.fileBases->erase("removed-edited.txt");
  save.removedFiles = std::map<std::string, std::string>{{"removed.txt", bases.at("removed.txt")},
                                                         {"removed-edited.txt", bases.at("removed-edited.txt")}};
  const SavedProject saved = save_project(std::move(save));

  // On disk: the program's changes where the folder held the base; the folder's own everywhere else.
  EXPECT_EQ(read_bytes(project / "same.txt"), "s0");
  EXPECT_EQ(read_bytes(project / "ours.txt"), "o1 here");
  EXPECT_EQ(read_bytes(project / "theirs.txt"), "t1 from the IDE");
  EXPECT_EQ(read_bytes(project / "both.txt"), "b1 from the IDE");
  EXPECT_FALSE(fs::exists(project / "gone-there.txt"));
  EXPECT_FALSE(fs::exists(project / "edited-gone.txt"));
  EXPECT_FALSE(fs::exists(project / "removed.txt"));
  EXPECT_EQ(read_bytes(project / "removed-edited.txt"), "x1 from the IDE");
  EXPECT_EQ(read_bytes(project / "same-both.txt"), "q1");
  EXPECT_EQ(read_bytes(project / "new.txt"), "n1 here");
  EXPECT_EQ(read_bytes(project / "appeared.txt"), "a1 from the IDE");

  // The answer: what the page takes in, and the conflicts, each with the folder's side.
  ASSERT_TRUE(saved.folder.has_value());
  const auto& report = *saved.folder;
  EXPECT_EQ(report.changes, (std::vector<records::DesktopFolderFile>{
                                {"theirs.txt", "t1 from the IDE", content_digest("t1 from the IDE")},
                                {"gone-there.txt", std::nullopt, std::nullopt}}));
  EXPECT_EQ(report.conflicts, (std::vector<records::DesktopFolderFile>{
                                  {"both.txt", "b1 from the IDE", content_digest("b1 from the IDE")},
                                  {"edited-gone.txt", std::nullopt, std::nullopt},
                                  {"appeared.txt", "a1 from the IDE", content_digest("a1 from the IDE")},
                                  {"removed-edited.txt", "x1 from the IDE", content_digest("x1 from the IDE")}}));
  EXPECT_EQ(report.bases, (std::map<std::string, std::string>{{"new.txt", content_digest("n1 here")},
                                                              {"ours.txt", content_digest("o1 here")},
                                                              {"same-both.txt", content_digest("q1")},
                                                              {"same.txt", content_digest("s0")},
                                                              {"theirs.txt", content_digest("t1 from the IDE")}}));
  // The manifest and the snapshot record what the folder holds.
  std::map<std::string, std::string> recorded;
  for (const auto& file : stored_manifest(project).mod.files) recorded.emplace(file.path, file.content);
  EXPECT_EQ(recorded, (std::map<std::string, std::string>{{"appeared.txt", "a1 from the IDE"},
                                                          {"both.txt", "b1 from the IDE"},
                                                          {"new.txt", "n1 here"},
                                                          {"ours.txt", "o1 here"},
                                                          {"removed-edited.txt", "x1 from the IDE"},
                                                          {"same-both.txt", "q1"},
                                                          {"same.txt", "s0"},
                                                          {"theirs.txt", "t1 from the IDE"}}));
  // The answer carries the folder report beside the manifest.
  const std::string json = saved_project_json(saved);
  EXPECT_NE(json.find(R"("folder":{"bases":{)"), std::string::npos);
  EXPECT_EQ(json.find(R"("files")"), std::string::npos);
}

// A look at the folder names what changed outside against the bases given: changed, removed, added; a limited look
// only what it was asked about, a folder with what it holds.
TEST_F(Commands, ALookAtTheFolderNamesWhatChangedOutside) {
  const fs::path project = root_ / "p";
  auto create = create_payload(project);
  create.mod.files = {{"a.txt", "a0"}, {"b.txt", "b0"}, {"dir/c.txt", "c0"}};
  const SavedProject created = create_project(create);
  put_file(project / "a.txt", "a1");
  fs::remove(project / "dir/c.txt");
  put_file(project / "dir/d.txt", "d1");
  put_file(project / ".git/HEAD", "ref");
  records::DesktopProjectFolderChangesPayload look{project.string(), created.folder->bases, std::nullopt};
  EXPECT_EQ(project_read_folder_changes(look).changes,
            (std::vector<records::DesktopFolderFile>{{"a.txt", "a1", content_digest("a1")},
                                                     {"dir/c.txt", std::nullopt, std::nullopt},
                                                     {"dir/d.txt", "d1", content_digest("d1")}}));
  look.paths = std::vector<std::string>{"dir"};
  EXPECT_EQ(project_read_folder_changes(look).changes,
            (std::vector<records::DesktopFolderFile>{{"dir/c.txt", std::nullopt, std::nullopt},
                                                     {"dir/d.txt", "d1", content_digest("d1")}}));
  look.paths = std::vector<std::string>{"b.txt", "../x"};
  EXPECT_TRUE(project_read_folder_changes(look).changes.empty());
}

TEST_F(Commands, BlankPathIsRefusedEverywhere) {
  EXPECT_EQ(failure_text([&] { project_open({"   "}); }), "Caminho de pasta vazio.");
  EXPECT_EQ(failure_text([&] { project_list_snapshots({"   "}); }), "Caminho de pasta vazio.");
  EXPECT_EQ(failure_text([&] { project_read_snapshot({" ", "x"}); }), "Caminho de pasta vazio.");
  EXPECT_EQ(failure_text([&] { project_reveal_in_explorer({"\t"}); }), "Caminho de pasta vazio.");
}

TEST_F(Commands, NulInAFolderArgumentIsRefusedEverywhere) {
  const std::string nul_path = (root_ / "p3").string() + "\0x"s;
  // The text holds the path as given; what() ends at its NUL, as for every refused path.
  const std::string refusal = ("Caminho inseguro detectado: " + nul_path).c_str();
  auto create = create_payload(root_);
  create.basePath = nul_path;
  EXPECT_EQ(failure_text([&] { project_create(create); }), refusal);
  create.mode = "workspace";
  EXPECT_EQ(failure_text([&] { project_create(create); }), refusal);
  EXPECT_EQ(failure_text([&] { project_save(save_payload(nul_path, sample_mod())); }), refusal);
  EXPECT_EQ(failure_text([&] { project_open({nul_path}); }), refusal);
  EXPECT_EQ(failure_text([&] { project_list_snapshots({nul_path}); }), refusal);
  EXPECT_EQ(failure_text([&] { project_list_snapshots_json({nul_path}); }), refusal);
  EXPECT_EQ(failure_text([&] { project_read_snapshot({nul_path, "x"}); }), refusal);
  EXPECT_EQ(failure_text([&] { project_reveal_in_explorer({nul_path}); }), refusal);
  EXPECT_FALSE(fs::exists(root_ / "p3"));
}

TEST_F(Commands, RelativeFoldersAreMadeAbsoluteBeforeAnythingIsCreatedOrStored) {
  const fs::path was = fs::current_path();
  fs::create_directories(root_ / "cwd");
  fs::current_path(root_ / "cwd");
  auto create = create_payload("rel/p");
  const auto made = project_create(create);
  create.basePath = " ws ";
  create.mode = "workspace";
  const auto in_workspace = project_create(create);
  const auto saved = project_save(save_payload("rel/p", sample_mod()));
  const auto opened = project_open({"rel/p"});
  const bool shown = fs::exists("rel/p");
  fs::current_path(was);

  const std::string absolute = velkor::testing::native_text(root_ / "cwd/rel/p");
  EXPECT_TRUE(shown);
  for (const auto& m : {made, saved, opened}) EXPECT_EQ(m.projectPath, absolute);
  EXPECT_EQ(stored_manifest(root_ / "cwd/rel/p").projectPath, absolute);
  EXPECT_EQ(in_workspace.projectPath, velkor::testing::native_text(root_ / "cwd/ws/rubytools"));
  const auto recents = load_recent_projects_store();
  ASSERT_EQ(recents.recentProjects.size(), 2u);
  EXPECT_EQ(recents.recentProjects[0].path, absolute);
  EXPECT_EQ(recents.recentProjects[1].path, in_workspace.projectPath);
  EXPECT_EQ(recents.recentWorkspaces, std::vector<std::string>{velkor::testing::native_text(root_ / "cwd/ws")});
}

records::DesktopLocalProjectSnapshot snapshot(const std::string& id, std::int64_t at) {
  return {id, at, "1.21", "Fabric", "autosave", {"m", "m", "", {}}};
}

TEST_F(Commands, ListsSnapshotsNewestFirst) {
  const fs::path project = root_ / "p";
  fs::create_directories(project);
  EXPECT_TRUE(project_list_snapshots({project.string()}).snapshots.empty());

  const fs::path dir = project / ".velkor/snapshots";
  for (int i = 0; i < 300; ++i) {
    const std::string id = "snapshot-" + std::to_string(i);
    put_file(dir / (id + ".json"), records::to_pretty_json(snapshot(id, i >= 298 ? 1000 : (i * 7919) % 300)));
  }
  put_file(dir / "x.JSON", records::to_pretty_json(snapshot("upper", 5000)));
  put_file(dir / "notes.txt", records::to_pretty_json(snapshot("txt", 5000)));
  put_file(dir / "broken.json", "{");
  put_file(
      dir / "nosource.json",
      R"({"id":"n","createdAt":9999,"version":"","loader":"","mod":{"name":"","modid":"","description":"","files":[]}})");
  fs::create_directories(dir / "sub.json");

  const auto list = project_list_snapshots({project.string()});
  ASSERT_EQ(list.snapshots.size(), 240u);
  // Two snapshots share the top createdAt; they keep the listing's order.
  std::vector<std::string> listing;
  for (const auto& e : fs::directory_iterator(dir)) listing.push_back(e.path().stem().string());
  const auto pos298 = std::find(listing.begin(), listing.end(), "snapshot-298");
  const auto pos299 = std::find(listing.begin(), listing.end(), "snapshot-299");
  const bool first_298 = pos298 < pos299;
  EXPECT_EQ(list.snapshots[0].id, first_298 ? "snapshot-298" : "snapshot-299");
  EXPECT_EQ(list.snapshots[1].id, first_298 ? "snapshot-299" : "snapshot-298");
  for (std::size_t i = 1; i < list.snapshots.size(); ++i) {
    EXPECT_GE(list.snapshots[i - 1].createdAt, list.snapshots[i].createdAt);
  }
  EXPECT_EQ(list.snapshots.back().createdAt, 60);

  // The answer the page gets is the whole-file reading without the mods, in compact form.
  records::DesktopProjectSnapshotList whole;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".json" || !e.is_regular_file()) continue;
    try {
      auto read = records::from_json_text<records::DesktopLocalProjectSnapshot>(read_bytes(e.path()));
      whole.snapshots.push_back({read.id, read.createdAt, read.version, read.loader, read.source});
    } catch (const base::Failure&) {
    }
  }
  std::stable_sort(whole.snapshots.begin(), whole.snapshots.end(),
                   [](const auto& a, const auto& b) { return a.createdAt > b.createdAt; });
  whole.snapshots.resize(240);
  EXPECT_EQ(list, whole);
  EXPECT_EQ(project_list_snapshots_json({project.string()}), records::to_compact_json(whole));
  EXPECT_EQ(project_list_snapshots_json({(root_ / "none").string()}), R"({"snapshots":[]})");
}

// A project keeps no more snapshots than the listing shows: a save that writes one removes the oldest beyond
// them, whatever order their keys come in, and leaves alone what does not read as a snapshot.
TEST_F(Commands, ASaveKeepsOnlyTheSnapshotsTheListingShows) {
  const fs::path project = root_ / "p";
  project_create(create_payload(project));
  const fs::path dir = project / ".velkor/snapshots";
  for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
  for (int i = 0; i < 250; ++i) {
    const std::string id = "snapshot-" + std::to_string(i);
    put_file(dir / (id + ".json"), records::to_pretty_json(snapshot(id, 100 + i)));
  }
  // Its time after its mod, past the head of the file; and one older than every other.
  std::string late = records::to_compact_json(snapshot("late", 50));
  const std::string time_key = R"("createdAt":50,)";
  late.erase(late.find(time_key), time_key.size());
  late.insert(late.size() - 1, R"(,"createdAt":50)");
  late.insert(late.find(R"("description":"")"), R"("pad":")" + std::string(8000, ' ') + R"(",)");
  put_file(dir / "late.json", late);
  put_file(dir / "broken.json", "{");
  put_file(dir / "notes.txt", "mine");

  auto mod = sample_mod();
  mod.files[0].content = "class Mod { int changed; }\n";
  project_save(save_payload(project.string(), mod));

  const auto list = project_list_snapshots({project.string()});
  ASSERT_EQ(list.snapshots.size(), 240u);
  EXPECT_EQ(list.snapshots.front().source, "autosave");
  EXPECT_EQ(list.snapshots.back().id, "snapshot-11");
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.path().extension() == ".json" ? 1 : 0;
  EXPECT_EQ(files, 241u);  // the 240 listed and broken.json
  EXPECT_FALSE(fs::exists(dir / "late.json"));
  EXPECT_FALSE(fs::exists(dir / "snapshot-10.json"));
  EXPECT_EQ(read_bytes(dir / "broken.json"), "{");
  EXPECT_EQ(read_bytes(dir / "notes.txt"), "mine");
}

// The snapshots a project keeps are bounded by their total size as well as by their count: the oldest go first,
// and the one just written (or else the newest) stays whatever its size.
TEST_F(Commands, SnapshotsAreBoundedBySizeOldestFirstNeverTheNewest) {
  const fs::path project = root_ / "p";
  const fs::path dir = project / ".velkor/snapshots";
  struct Case {
    std::size_t keep;
    double bound;  // in snapshot sizes
    std::string spare;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {240, 3.5, "", {"s3", "s4", "s5"}},
      {240, 0.5, "", {"s5"}},
      {240, 3.5, "s0.json", {"s0", "s4", "s5"}},  // just written, with a clock set back
      {240, 0.5, "s0.json", {"s0"}},
      {2, 100, "", {"s4", "s5"}},
      {240, 6, "", {"s0", "s1", "s2", "s3", "s4", "s5"}},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir);
    for (int i = 0; i < 6; ++i) {
      auto s = snapshot("s" + std::to_string(i), 100 + i);
      s.mod.files = {{"a.txt", std::string(1000, 'x')}};
      put_file(dir / ("s" + std::to_string(i) + ".json"), records::to_pretty_json(s));
    }
    put_file(dir / "broken.json", "{" + std::string(5000, ' '));  // not a snapshot: left alone, not counted
    const auto size = static_cast<double>(fs::file_size(dir / "s0.json"));
    prune_snapshots(project, c.keep, static_cast<std::uint64_t>(c.bound * size), c.spare);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().stem() != "broken") left.push_back(e.path().stem().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left) << c.keep << " " << c.bound << " " << c.spare;
    EXPECT_TRUE(fs::exists(dir / "broken.json"));
  }
}

TEST_F(Commands, SnapshotFolderThatIsAFileFails) {
  put_file(root_ / "p/.velkor/snapshots", "x");
  EXPECT_EQ(failure_text([&] { project_list_snapshots({(root_ / "p").string()}); }), "Not a directory");
}

// A metadata folder swapped for a link to outside while a save runs (at its first file step) gets nothing:
// what the save had open stays inside, and what it opens afterwards is refused.
fs::path g_meta_to_swap, g_meta_outside;
void swap_meta_for_link(platform::FileStep, const fs::path&) {
  if (g_meta_to_swap.empty()) return;
  const fs::path meta = std::exchange(g_meta_to_swap, {});
  fs::rename(meta, meta.parent_path() / "moved-away");
  fs::create_directory_symlink(g_meta_outside, meta);
}

TEST_F(Commands, AMetadataFolderSwappedForALinkDuringASaveGetsNothingOutside) {
  VELKOR_SKIP_UNDER_WINE("Wine cannot create symbolic links");
  const fs::path project = root_ / "p";
  project_create(create_payload(project));
  const fs::path outside = root_ / "outside";
  fs::create_directories(outside);
  g_meta_to_swap = project / ".velkor";
  g_meta_outside = outside;
  auto mod = sample_mod();
  mod.files[0].content = "changed";
  platform::set_file_step_hook(swap_meta_for_link);
  const std::string text = failure_text([&] { project_save(save_payload(project.string(), mod)); });
  platform::set_file_step_hook(nullptr);
  EXPECT_TRUE(g_meta_to_swap.empty()) << "the swap never happened";
  EXPECT_EQ(text.rfind("Caminho inseguro detectado: ", 0), 0u) << text;
  EXPECT_TRUE(fs::is_empty(outside));
}

// Saves while another thread keeps swapping a folder of the mod for a link to outside and back: whatever a
// save answers, no file ever lands outside.
TEST_F(Commands, SavesDuringFolderToLinkSwapsNeverWriteOutside) {
  VELKOR_SKIP_UNDER_WINE("Wine cannot create symbolic links");
  const fs::path project = root_ / "p";
  auto create = create_payload(project);
  create.mod.files = {{"assets/a.txt", "a"}, {"assets/deep/b.txt", "b"}, {"top.txt", "t"}};
  project_create(create);
  const fs::path outside = root_ / "outside";
  fs::create_directories(outside);
  std::atomic<bool> stop{false};
  std::size_t swaps = 0;
  std::thread swapper([&] {
    while (!stop.load()) {
      std::error_code ec;
      fs::rename(project / "assets", project / "assets-away", ec);
      if (!ec) {
        fs::create_directory_symlink(outside, project / "assets", ec);
        fs::remove(project / "assets", ec);
        fs::rename(project / "assets-away", project / "assets", ec);
        ++swaps;
      }
      fs::remove_all(project / "assets-away", ec);
      std::this_thread::sleep_for(std::chrono::microseconds(500));  // the real folder stands a while too
    }
  });
  auto mod = create.mod;
  std::size_t saved = 0;
  std::string last_failure;
  // 150 saves at least, and on a busy machine (the swapping thread may stall with the link in place) more,
  // until some have gone through.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int i = 0; i < 150 || (saved < 20 && std::chrono::steady_clock::now() < give_up); ++i) {
    mod.files[0].content = "a" + std::to_string(i);
    mod.files[1].content = "b" + std::to_string(i);
    try {
      project_save(save_payload(project.string(), mod));
      ++saved;
    } catch (const base::Failure& failure) {
      last_failure = failure.text();  // refused or failed while the link stood
    }
  }
  stop = true;
  swapper.join();
  EXPECT_GT(swaps, 0u);
  EXPECT_GT(saved, 0u) << last_failure;
  EXPECT_TRUE(fs::is_empty(outside)) << fs::directory_iterator(outside)->path();
}

TEST_F(Commands, ASaveThatCannotWriteItsSnapshotStillSaves) {
  const fs::path project = root_ / "p";
  project_create(create_payload(project));
  fs::remove_all(project / ".velkor/snapshots");
  put_file(project / ".velkor/snapshots", "x");
  auto mod = sample_mod();
  mod.files[0].content = "class Mod { int v; }\n";
  EXPECT_EQ(project_save(save_payload(project.string(), mod)).mod, mod);
  EXPECT_EQ(read_bytes(project / "src/main/java/Mod.java"), mod.files[0].content);
  EXPECT_FALSE(fs::exists(project / ".velkor/.save-journal.json"));
}

TEST_F(Commands, ReadsOneSnapshot) {
  const fs::path project = root_ / "p";
  const fs::path dir = project / ".velkor/snapshots";
  put_file(dir / "snapshot-a.json", records::to_pretty_json(snapshot("stored-id", 1)));
  put_file(dir / "broken.json", "{\"id\":");
  put_file(project / ".velkor/project.json", records::to_pretty_json(snapshot("project", 1)));
  put_file(dir / "a..b.json", records::to_pretty_json(snapshot("dots", 1)));

  const auto found = project_read_snapshot({project.string(), "  snapshot-a "});
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->id, "stored-id");
  for (const std::string& id : {"  "s, "../project"s, "a/b"s, "C:x"s, "x\0y"s, "a..b"s, "..\\project"s, "missing"s}) {
    EXPECT_FALSE(project_read_snapshot({project.string(), id}).has_value()) << id;
  }
  EXPECT_EQ(failure_text([&] {
              project_read_snapshot({project.string(), "broken"});
            }),
            "EOF while parsing a value at line 1 column 6");
  fs::create_directories(dir / "folder.json");
#ifndef _WIN32  // the Linux C library's text; Windows words it its own way
  EXPECT_EQ(failure_text([&] { project_read_snapshot({project.string(), "folder"}); }), "Is a directory");
#endif
  put_file(dir / "latin1.json", "{\"id\":\"\xE9\"}");
  EXPECT_EQ(failure_text([&] {
              project_read_snapshot({project.string(), "latin1"});
            }),
            "stream did not contain valid UTF-8");
}

records::DesktopLocalProjectManifest manifest_at(const std::string& path) {
  records::DesktopLocalProjectManifest m;
  m.id = "project-x";
  m.name = "n";
  m.projectPath = path;
  return m;
}

TEST_F(Commands, RecentProjectsOrderIdentityAndLimits) {
  EXPECT_EQ(project_list_recent(), records::DesktopRecentProjectsStore{});
  EXPECT_FALSE(fs::exists(recents_file()));

  remember_recent_project(manifest_at("c:\\mods\\a"));
  remember_recent_project(manifest_at("C:\\Mods\\A\\"));
  remember_recent_project(manifest_at("C:\\Mods\\A"));
  auto store = load_recent_projects_store();
  ASSERT_EQ(store.recentProjects.size(), 2u);
  EXPECT_EQ(store.recentProjects[0].path, "C:\\Mods\\A");
  EXPECT_EQ(store.recentProjects[1].path, "C:\\Mods\\A\\");

  for (int i = 0; i < 61; ++i) remember_recent_project(manifest_at("/p/" + std::to_string(i)));
  for (int i = 0; i < 25; ++i) remember_recent_workspace("  /w/" + std::to_string(i) + "  ");
  remember_recent_workspace("   ");
  store = load_recent_projects_store();
  ASSERT_EQ(store.recentProjects.size(), 60u);
  EXPECT_EQ(store.recentProjects.front().path, "/p/60");
  EXPECT_EQ(store.recentProjects.back().path, "/p/1");
  ASSERT_EQ(store.recentWorkspaces.size(), 24u);
  EXPECT_EQ(store.recentWorkspaces.front(), "/w/24");
  EXPECT_EQ(store.recentWorkspaces.back(), "/w/1");
  const std::string text = read_bytes(recents_file());
  EXPECT_EQ(text, records::to_pretty_json(store));
  EXPECT_LT(text.find("recentProjects"), text.find("recentWorkspaces"));
}

TEST_F(Commands, BlankWorkspaceCreatesNoFile) {
  remember_recent_workspace(" \t ");
  EXPECT_FALSE(fs::exists(recents_file()));
}

TEST_F(Commands, ListRecentDropsProjectsThatAreGone) {
  const fs::path kept = root_ / "kept";
  put_file(kept / ".velkor/project.json", "{}");  // only existence counts
  records::DesktopRecentProjectsStore store;
  store.recentProjects = {records::DesktopLocalProjectSummary{"1", "", "", kept.string(), "", "", 0, 0, {}}};
  store.recentWorkspaces = {"/gone/workspace"};
  const std::string unchanged = "  " + records::to_pretty_json(store);
  put_file(recents_file(), unchanged);
  EXPECT_EQ(project_list_recent(), store);
  EXPECT_EQ(read_bytes(recents_file()), unchanged);  // nothing dropped: not rewritten

  store.recentProjects.push_back({"2", "", "", (root_ / "gone").string(), "", "", 0, 0, {}});
  put_file(recents_file(), records::to_pretty_json(store));
  const auto answer = project_list_recent();
  ASSERT_EQ(answer.recentProjects.size(), 1u);
  EXPECT_EQ(answer.recentProjects[0].path, kept.string());
  EXPECT_EQ(answer.recentWorkspaces, store.recentWorkspaces);
  EXPECT_EQ(read_bytes(recents_file()), records::to_pretty_json(answer));
}

TEST_F(Commands, BrokenRecentsReadAsEmpty) {
  put_file(recents_file(), "{\"recentProjects\": [");
  EXPECT_EQ(project_list_recent(), records::DesktopRecentProjectsStore{});
  const fs::path project = root_ / "p";
  project_create(create_payload(project));
  const auto store = load_recent_projects_store();
  ASSERT_EQ(store.recentProjects.size(), 1u);
  EXPECT_TRUE(store.recentWorkspaces.empty());
}

TEST_F(Commands, RecentsFailureFailsTheCommandAfterTheProjectIsOnDisk) {
  put_file(data_ / "VelkorAI", "a file where the data folder should be");
  const fs::path project = root_ / "p";
  EXPECT_EQ(failure_text([&] { project_create(create_payload(project)); }), "Not a directory");
  EXPECT_TRUE(fs::exists(project / ".velkor/project.json"));
  EXPECT_EQ(project_list_recent(), records::DesktopRecentProjectsStore{});
}

TEST_F(Commands, ConcurrentUpdatesLoseNothing) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([i] { remember_recent_project(manifest_at("/concurrent/" + std::to_string(i))); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(load_recent_projects_store().recentProjects.size(), 8u);

  // Concurrent saves of one project each leave a whole manifest and one snapshot.
  const fs::path project = root_ / "p";
  project_create(create_payload(project));
  threads.clear();
  for (int i = 0; i < 6; ++i) {
    threads.emplace_back([&, i] {
      auto mod = sample_mod();
      mod.files = {{"f" + std::to_string(i) + ".txt", "x"}};
      project_save(save_payload(project.string(), mod));
    });
  }
  for (auto& t : threads) t.join();
  const auto stored = stored_manifest(project);
  ASSERT_EQ(stored.managedFiles.size(), 1u);
  std::size_t text_files = 0;
  for (const auto& e : fs::directory_iterator(project)) text_files += e.path().extension() == ".txt";
  EXPECT_EQ(text_files, 1u);  // every save removed the previous save's file
  EXPECT_EQ(snapshot_files(project).size(), 7u);
}

}  // namespace
}  // namespace velkor::projects
