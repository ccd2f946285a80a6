// Pure rules of the projects: path checks and their texts, the metadata folder, the binary types and
// contents, slugs, destinations, the text helpers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/ascii.h"
#include "base/failure.h"
#include "platform/files.h"
#include "projects/manifest.h"
#include "projects/mod_file_rules.h"
#include "projects/mod_files.h"
#include "projects/recents.h"
#include "projects/staging.h"
#include "projects/text.h"
#include "records/json.h"
#include "support/failure_text.h"

namespace velkor::projects {
namespace {

using namespace std::string_literals;
using velkor::testing::failure_text;

TEST(SanitizeRelativePath, AcceptsAndNormalises) {
  const std::pair<std::string, std::string> cases[] = {
      {"\\src\\main\\Mod.java", "src/main/Mod.java"},
      {"//a//b.txt", "a//b.txt"},
      {"./a.txt", "./a.txt"},
      {" a.txt", " a.txt"},
      {"a/b/", "a/b/"},
      {"\\\\server\\share\\x.txt", "server/share/x.txt"},
      {"a/...txt", "a/...txt"},
      {"..a/b", "..a/b"},
      {"Assets/X.PNG", "Assets/X.PNG"},
      {".velkorx/a.txt", ".velkorx/a.txt"},
      {"sub/.velkor/a.txt", "sub/.velkor/a.txt"},
      {"velkor/a.txt", "velkor/a.txt"},
  };
  for (const auto& [raw, expected] : cases) {
    const PathCheck check = check_relative_path(raw);
    EXPECT_TRUE(check.ok()) << raw << ": " << check.error;
    EXPECT_EQ(check.path, expected) << raw;
    EXPECT_EQ(sanitize_relative_path(raw), expected);
  }
}

TEST(SanitizeRelativePath, RefusesWithTheRawPath) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "Caminho inválido detectado."},
      {"/", "Caminho inválido detectado."},
      {"\\\\\\", "Caminho inválido detectado."},
      {"C:\\x.txt", "Caminho inseguro detectado: C:\\x.txt"},
      {"c:/x.txt", "Caminho inseguro detectado: c:/x.txt"},
      {"C:x.txt", "Caminho inseguro detectado: C:x.txt"},
      {"/C:/x", "Caminho inseguro detectado: /C:/x"},
      {"a\0b"s, "Caminho inseguro detectado: a\0b"s},
      {"a/../b.txt", "Path traversal detectado: a/../b.txt"},
      {"..\\b.txt", "Path traversal detectado: ..\\b.txt"},
      {"a/..", "Path traversal detectado: a/.."},
      // The drive check comes before the traversal check.
      {"C:/../x", "Caminho inseguro detectado: C:/../x"},
      // The metadata folder, in any spelling that reaches it.
      {".velkor/project.json", "Path traversal detectado: .velkor/project.json"},
      {".VELKOR\\snapshots\\s.json", "Path traversal detectado: .VELKOR\\snapshots\\s.json"},
      {"/.Velkor/.pending-removals.json", "Path traversal detectado: /.Velkor/.pending-removals.json"},
      {"./.velkor/x", "Path traversal detectado: ./.velkor/x"},
      {".//.velkor", "Path traversal detectado: .//.velkor"},
      // Windows spellings of another name: a stream, a trailing dot, a device, a short name.
      {"a/C:x", "Caminho inseguro detectado: a/C:x"},
      {".git::$INDEX_ALLOCATION/config", "Caminho inseguro detectado: .git::$INDEX_ALLOCATION/config"},
      {"a../b", "Caminho inseguro detectado: a../b"},
      {".velkor. /x", "Caminho inseguro detectado: .velkor. /x"},
      {"src\\Aux.java", "Caminho inseguro detectado: src\\Aux.java"},
      {"GIT~1\\config", "Path traversal detectado: GIT~1\\config"},
      {"VELKOR~1/project.json", "Path traversal detectado: VELKOR~1/project.json"},
  };
  for (const auto& [raw, expected] : cases) {
    const PathCheck check = check_relative_path(raw);
    EXPECT_EQ(check.error, expected) << raw;
    try {
      sanitize_relative_path(raw);
      ADD_FAILURE() << "accepted " << raw;
    } catch (const base::Failure& failure) {
      EXPECT_STREQ(failure.what(), expected.c_str());  // what() ends at a NUL
    }
  }
}

json::Value shared_vectors(const char* name) {
  return json::parse(platform::read_file(std::string(RULES_FIXTURE_DIR "/") + name));
}

// The table the page's copy of the base rule is tested against too; the project's check answers each fault
// with its text.
TEST(SanitizeRelativePath, SharedVectors) {
  const json::Value vectors = shared_vectors("relative-paths.json");
  const json::Array& cases = vectors.find("cases")->as_array();
  ASSERT_FALSE(cases.empty());
  for (const json::Value& entry : cases) {
    const std::string& raw = entry.find("raw")->as_string();
    const PathCheck check = check_relative_path(raw);
    if (const json::Value* path = entry.find("path")) {
      EXPECT_TRUE(check.ok()) << raw << ": " << check.error;
      EXPECT_EQ(check.path, path->as_string()) << raw;
      continue;
    }
    const std::string& fault = entry.find("fault")->as_string();
    const std::string expected = fault == "empty"    ? "Caminho inválido detectado."
                                 : fault == "unsafe" ? "Caminho inseguro detectado: " + raw
                                                     : "Path traversal detectado: " + raw;
    EXPECT_TRUE(fault == "empty" || fault == "unsafe" || fault == "traversal") << fault;
    EXPECT_EQ(check.error, expected) << raw;
  }
}

TEST(BinaryAssetPath, ByLastExtensionIgnoringAsciiCase) {
  const std::pair<const char*, bool> cases[] = {
      {"x.PNG", true},      {"x.Zip", true},       {"a.b.ttf", true},   {"a/b/c.Ogg", true},
      {"a\\b.png", true},   {"a/b.png/", true},    {"icon.jpeg", true}, {"s.webp", true},
      {".png", false},      {".gitignore", false}, {"x.", false},       {"sound.ogg.txt", false},
      {"notes.txt", false}, {"png", false},        {"a.png/b", false},  {"dir.png\\file", false},
      {"x.pngx", false},    {"Main.java", false},
  };
  for (const auto& [path, binary] : cases) EXPECT_EQ(is_binary_asset_path(path), binary) << path;
}

// The table the page's copy of the rule is tested against too.
TEST(BinaryAssetPath, SharedVectors) {
  const json::Value vectors = shared_vectors("binary-types.json");
  const json::Array& cases = vectors.find("cases")->as_array();
  ASSERT_FALSE(cases.empty());
  for (const json::Value& entry : cases) {
    const std::string& path = entry.find("path")->as_string();
    EXPECT_EQ(is_binary_asset_path(path), entry.find("binary")->as_bool()) << path;
  }
}

TEST(BinaryAssetPath, SharedContentVectors) {
  const json::Value vectors = shared_vectors("binary-types.json");
  const json::Array& cases = vectors.find("contents")->as_array();
  ASSERT_FALSE(cases.empty());
  for (const json::Value& entry : cases) {
    const std::string& path = entry.find("path")->as_string();
    const std::string& content = entry.find("content")->as_string();
    EXPECT_EQ(travels_as_base64(path, content), entry.find("binary")->as_bool()) << path << " " << content;
    EXPECT_EQ(is_script(path, file_bytes(path, content)), entry.find("script")->as_bool()) << path << " " << content;
  }
}

TEST(MetaFolder, OnlyTheFirstNamedComponent) {
  const std::pair<const char*, bool> cases[] = {
      {".velkor", true},
      {".velkor/project.json", true},
      {".VELKOR/x", true},
      {"./.velkor/x", true},
      {"//./.velkor", true},
      {".velkor. /x", true},
      {".velkor.", true},
      {"", false},
      {"/", false},
      {".", false},
      {".velkorx/a", false},
      {"sub/.velkor/a", false},
      {"velkor/a", false},
      {"..velkor", false},
      {"VELKOR~1/x", true},
      {"./velkor~3", true},
      {"_VEL~MMY", true},
      {"VE0F9A~1/x", true},
      {"VELKOR~1.txt", false},
      {"x/VELKOR~1", false},
  };
  for (const auto& [path, meta] : cases) EXPECT_EQ(names_meta_folder(path), meta) << path;
}

TEST(BinaryTypes, ExtensionsWithTheirDotAsciiCaseIgnored) {
  static_assert(binary_types::is_binary_extension(".png") && binary_types::is_binary_extension(".LiteMatic"));
  static_assert(!binary_types::is_binary_extension("png") && !binary_types::is_binary_extension(".pngx"));
  static_assert(is_binary_asset_path("a/B.Jar") && !is_binary_asset_path("a.jar/b"));
  for (const std::string_view extension : binary_types::kExtensions) {
    EXPECT_EQ(extension.front(), '.') << extension;
    EXPECT_EQ(base::ascii_lower(extension), extension);
    EXPECT_TRUE(is_binary_asset_path("a/x" + base::ascii_lower(extension))) << extension;
  }
}

TEST(BinaryContent, Base64TextDropsThePrefixThenTrims) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"AAEC", "AAEC"},
      {"data:image/png;base64,AAEC", "AAEC"},
      {"data:image/png;base64, AAEC\n", "AAEC"},
      {"\xE3\x80\x80"
       "AAEC\xC2\xA0",
       "AAEC"},                         // U+3000, U+00A0
      {"data:xyz", "data:xyz"},         // no comma: nothing dropped
      {" data:x,AAEC", "data:x,AAEC"},  // the prefix only at the very start
      {"DATA:x,AAEC", "DATA:x,AAEC"},
      {"data:a,b,c", "b,c"},  // up to the first comma
  };
  for (const auto& [content, text] : cases) EXPECT_EQ(binary_content::base64_text(content), text) << content;
  static_assert(binary_content::base64_text("data:,QQ== ") == "QQ==");
}

TEST(BinaryContent, PrefixTrimAndFailureText) {
  EXPECT_EQ(binary_content::decode("data:image/png;base64,AAEC"), "\x00\x01\x02"s);
  EXPECT_EQ(binary_content::decode(" AAEC\n"), "\x00\x01\x02"s);
  EXPECT_EQ(binary_content::decode("\xE3\x80\x80"
                                   "AAEC\xC2\xA0"),
            "\x00\x01\x02"s);  // U+3000, U+00A0
  EXPECT_EQ(binary_content::decode(""), "");
  const std::pair<const char*, const char*> failures[] = {
      {"data:xyz", "Invalid symbol 58, offset 4."},
      {"DATA:x,AAEC", "Invalid symbol 58, offset 4."},
      {" data:image/png;base64,AAEC", "Invalid symbol 58, offset 4."},
      {"AAE", "Invalid padding"},
  };
  for (const auto& [content, text] : failures) {
    try {
      binary_content::decode(content);
      ADD_FAILURE() << content;
    } catch (const base::Failure& failure) {
      EXPECT_EQ(std::string(failure.what()), "Falha ao decodificar binário Base64: "s + text) << content;
    }
  }
  EXPECT_EQ(file_bytes("a.txt", "data:xyz"), "data:xyz");
  EXPECT_EQ(failure_text([] { file_bytes("gradlew", "data:x;base64,@AAA"); }),
            "Falha ao decodificar binário Base64 em gradlew: Invalid symbol 64, offset 0.");
}

// What a file read from disk travels as, and that writing it gives its bytes back: a text that is no UTF-8, or
// that would read as a Base64 data URL, travels as one whatever its name.
TEST(FileContent, EveryFileComesBackByteForByte) {
  const std::tuple<const char*, std::string, std::string> cases[] = {
      {"gradlew", "#!/bin/sh\n# \xA9\n", "data:application/octet-stream;base64,IyEvYmluL3NoCiMgqQo="},
      {"art/a.png.bak", "\x89PNG\r\n\x1A\n", "data:application/octet-stream;base64,iVBORw0KGgo="},
      {"art/a.png", "\x89PNG\r\n\x1A\n", "iVBORw0KGgo="},
      {"src/A.java", "class A {}\n", "class A {}\n"},
      {"notes.txt", "data:x;base64,QQ==", "data:application/octet-stream;base64,ZGF0YTp4O2Jhc2U2NCxRUT09"},
      {"notes.txt", "data:text/plain,hi", "data:text/plain,hi"},
      {"LICENSE", "", ""},
  };
  for (const auto& [path, bytes, content] : cases) {
    EXPECT_EQ(file_content(path, std::string(bytes)), content) << path;
    EXPECT_EQ(file_bytes(path, content), bytes) << path;
  }
}

TEST(ManagedFiles, NormalisedUniqueAndByteSorted) {
  const std::vector<records::ModFilePayload> files = {{"b.txt", ""},   {"a\\b.png", ""}, {"a/b.png", ""},
                                                      {"B.txt", ""},   {"a", ""},        {"\xC3\xA9.txt", ""},
                                                      {"./a.txt", ""}, {"a.txt", ""},    {"a/b", ""}};
  EXPECT_EQ(collect_managed_files(files),
            (std::vector<std::string>{"./a.txt", "B.txt", "a", "a.txt", "a/b", "a/b.png", "b.txt", "\xC3\xA9.txt"}));
  try {
    collect_managed_files({{"ok.txt", ""}, {"../x", ""}, {"C:y", ""}});
    ADD_FAILURE();
  } catch (const base::Failure& failure) {
    EXPECT_STREQ(failure.what(), "Path traversal detectado: ../x");
  }
}

// The writer's temporaries, made here and in the file writing alike, are the names the clean-up removes.
TEST(TemporaryName, MadeNamesAreTheOnesRecognised) {
  const std::string a = temporary_name();
  EXPECT_TRUE(is_temporary_name(a)) << a;
  EXPECT_NE(a, temporary_name());
  const std::pair<const char*, bool> cases[] = {
      {".write-0123abcd-0123-4567-89ab-0123456789ab.tmp", true},
      {".write-0123ABCD-0123-4567-89ab-0123456789ab.tmp", false},  // upper-case hex is not ours
      {".write-0123abcd-0123-4567-89ab-0123456789a.tmp", false},
      {".write-0123abcd-0123-4567-89ab-0123456789ab.tmpx", false},
      {"write-0123abcd-0123-4567-89ab-0123456789abc.tmp", false},
      {".write-x.tmp", false},
      {".project.json.tmp-abcdefghij01", false},
  };
  for (const auto& [name, ours] : cases) EXPECT_EQ(is_temporary_name(name), ours) << name;
}

TEST(Slug, FolderNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"Meu Mod Legal!", "meu-mod-legal"},
      {"  __Ruby_Tools 2__  ", "ruby-tools-2"},
      {"A\xC3\xA7\xC3\xA3o", "a-o"},
      {"!!!", "velkor-project"},
      {"", "velkor-project"},
      {"x/../y", "x-y"},
  };
  for (const auto& [name, slug] : cases) EXPECT_EQ(project_folder_slug(name), slug) << name;
}

TEST(Destination, JoinAndWorkspaceText) {
  EXPECT_EQ(join_for_platform("C:\\ws", "x", '\\'), "C:\\ws\\x");
  EXPECT_EQ(join_for_platform("C:\\ws/", "x", '\\'), "C:\\ws/x");
  EXPECT_EQ(join_for_platform("C:\\ws\\", "x", '\\'), "C:\\ws\\x");
  EXPECT_EQ(join_for_platform("/tmp/ws", "x", '/'), "/tmp/ws/x");
  EXPECT_EQ(workspace_of("/tmp/ws/x", "x"), "/tmp/ws");
  EXPECT_EQ(workspace_of("/tmp/ws//x", "x"), "/tmp/ws");
  EXPECT_EQ(workspace_of("/x", "x"), "/");
}

// An absolute folder on either system.
#ifdef _WIN32
constexpr const char* kRoot = "C:/";
#else
constexpr const char* kRoot = "/";
#endif

TEST(Destination, ModeAndNameChoice) {
  records::DesktopProjectCreatePayload payload;
  payload.basePath = "  " + std::string(kRoot) + "tmp/ws/  ";
  payload.mod.name = "Nome";
  payload.mod.modid = "  ";
  EXPECT_EQ(resolve_project_destination(payload).folder, std::string(kRoot) + "tmp/ws/");  // exact: trimmed base
  for (const char* mode : {"ws", "exact", ""}) {
    payload.mode = mode;
    EXPECT_FALSE(resolve_project_destination(payload).workspace) << mode;
  }
  payload.mode = " WorkSpace ";
  ProjectDestination d = resolve_project_destination(payload);
  EXPECT_TRUE(d.workspace);
  EXPECT_EQ(d.folder, std::string(kRoot) + "tmp/ws/nome");  // modid blank: the mod's name
  payload.folderName = " ";
  payload.projectName = "Meu Mod Legal!";
  EXPECT_EQ(resolve_project_destination(payload).folder, std::string(kRoot) + "tmp/ws/meu-mod-legal");
  payload.folderName = "Pasta";
  EXPECT_EQ(resolve_project_destination(payload).folder, std::string(kRoot) + "tmp/ws/pasta");
  payload.folderName.reset();
  payload.projectName.reset();
  payload.mod.name = "";
  EXPECT_EQ(resolve_project_destination(payload).folder, std::string(kRoot) + "tmp/ws/velkor-project");
  payload.basePath = " \t";
  EXPECT_THROW(
      {
        try {
          resolve_project_destination(payload);
        } catch (const base::Failure& f) {
          EXPECT_STREQ(f.what(), "Caminho de pasta vazio.");
          throw;
        }
      },
      base::Failure);
}

TEST(NameMode, Normalised) {
  EXPECT_EQ(normalize_project_name_mode(std::nullopt), "linked");
  EXPECT_EQ(normalize_project_name_mode(" INDEPENDENT\n"), "independent");
  EXPECT_EQ(normalize_project_name_mode(""), "linked");
  EXPECT_EQ(normalize_project_name_mode("indep"), "linked");
}

TEST(Text, BlankAndTrimmedFields) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \t\xC2\xA0\xE3\x80\x80"));
  EXPECT_FALSE(is_blank("\xE2\x80\x8B"));  // zero-width space is not white space
  EXPECT_EQ(trimmed_if_present(std::nullopt), std::nullopt);
  EXPECT_EQ(trimmed_if_present(std::string("\xC2\xA0 ")), std::nullopt);
  EXPECT_EQ(trimmed_if_present(std::string(" Meu mod\n")), std::optional<std::string>("Meu mod"));
}

TEST(Text, RecentPathComparison) {
  EXPECT_TRUE(same_path_text("C:\\mods\\a", "c:\\MODS\\A"));
  EXPECT_FALSE(same_path_text("C:/mods/a", "C:\\mods\\a"));
  EXPECT_FALSE(same_path_text("C:\\Mods\\A", "C:\\Mods\\A\\"));
  EXPECT_FALSE(same_path_text("\xC3\x89", "\xC3\xA9"));  // only ASCII letters fold
}

}  // namespace
}  // namespace velkor::projects
