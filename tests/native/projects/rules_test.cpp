// Pure rules: path checks, the binary test, Base64, slugs, trimming and lossy UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "platform/reveal.h"
#include "platform/base64.h"
#include "projects/manifest.h"
#include "projects/mod_files.h"
#include "projects/recents.h"
#include "projects/text.h"
#include "records/failure.h"

namespace velkor::projects {
namespace {

using namespace std::string_literals;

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
      {"a../b", "a../b"},
      {"1:x", "1:x"},
      {"a/C:x", "a/C:x"},
      {"Assets/X.PNG", "Assets/X.PNG"},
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
  };
  for (const auto& [raw, expected] : cases) {
    const PathCheck check = check_relative_path(raw);
    EXPECT_EQ(check.error, expected) << raw;
    try {
      sanitize_relative_path(raw);
      ADD_FAILURE() << "accepted " << raw;
    } catch (const Failure& failure) {
      EXPECT_STREQ(failure.what(), expected.c_str());  // what() ends at a NUL
    }
  }
}

TEST(BinaryAssetPath, ByLastExtensionIgnoringAsciiCase) {
  const std::pair<const char*, bool> cases[] = {
      {"x.PNG", true},      {"x.Zip", true},          {"a.b.ttf", true},      {"a/b/c.Ogg", true},
      {"a\\b.png", true},   {"a/b.png/", true},       {"icon.jpeg", true},    {"s.webp", true},
      {".png", false},      {".gitignore", false},    {"x.", false},          {"sound.ogg.txt", false},
      {"archive.tar", false}, {"png", false},         {"a.png/b", false},     {"dir.png\\file", false},
      {"x.pngx", false},    {"Main.java", false},
  };
  for (const auto& [path, binary] : cases) EXPECT_EQ(is_binary_asset_path(path), binary) << path;
  EXPECT_EQ(binary_file_extensions().size(), 12u);
}

std::string decoded(std::string_view text) {
  auto result = platform::base64::decode(text);
  if (auto* error = std::get_if<platform::base64::DecodeError>(&result)) return "error: " + error->text;
  return std::get<std::string>(result);
}

TEST(Base64, DecodesCanonicalText) {
  EXPECT_EQ(decoded(""), "");
  EXPECT_EQ(decoded("AAEC"), "\x00\x01\x02"s);
  EXPECT_EQ(decoded("AAE="), "\x00\x01"s);
  EXPECT_EQ(decoded("AA=="), "\x00"s);
  EXPECT_EQ(decoded("/w=="), "\xff");
  EXPECT_EQ(decoded("TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu"), "Many hands make light work.");
}

TEST(Base64, RefusesWithTheDecoderText) {
  const std::pair<const char*, const char*> cases[] = {
      {"AAE", "Invalid padding"},
      {"AA=", "Invalid padding"},
      {"AAAAAA", "Invalid padding"},
      {"data:xyz", "Invalid symbol 58, offset 4."},
      {"AAAAA", "Invalid input length: 5"},
      {"A", "Invalid input length: 1"},
      {"AB==", "Invalid last symbol 66, offset 1."},
      {"AAF=", "Invalid last symbol 70, offset 2."},
      {"AA-C", "Invalid symbol 45, offset 2."},
      {"AA_C", "Invalid symbol 95, offset 2."},
      {"AA EC", "Invalid symbol 32, offset 2."},
      {"AA=C", "Invalid symbol 61, offset 2."},
      {"=", "Invalid symbol 61, offset 0."},
      {"A===", "Invalid symbol 61, offset 1."},
      {"AAAA====", "Invalid symbol 61, offset 4."},
      {"AA==AAAA", "Invalid symbol 61, offset 2."},
      {"AAAA\nAAAA", "Invalid symbol 10, offset 4."},
      // A dangling last byte outside the alphabet is reported before earlier faults.
      {"?AAA\n", "Invalid symbol 10, offset 4."},
      {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA*", "Invalid symbol 42, offset 39."},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(decoded(text), "error: "s + expected) << text;
}

TEST(Base64, RoundTripsEveryLength) {
  std::string bytes;
  for (int n = 0; n < 300; ++n) {
    const std::string text = platform::base64::encode(bytes);
    EXPECT_EQ(text.size() % 4, 0u);
    ASSERT_EQ(decoded(text), bytes) << n;
    bytes.push_back(static_cast<char>((n * 37 + 11) & 0xFF));
  }
}

TEST(BinaryContent, PrefixTrimAndFailureText) {
  EXPECT_EQ(decode_binary_content("data:image/png;base64,AAEC"), "\x00\x01\x02"s);
  EXPECT_EQ(decode_binary_content(" AAEC\n"), "\x00\x01\x02"s);
  EXPECT_EQ(decode_binary_content("\xE3\x80\x80" "AAEC\xC2\xA0"), "\x00\x01\x02"s);  // U+3000, U+00A0
  EXPECT_EQ(decode_binary_content(""), "");
  const std::pair<const char*, const char*> failures[] = {
      {"data:xyz", "Invalid symbol 58, offset 4."},
      {"DATA:x,AAEC", "Invalid symbol 58, offset 4."},
      {" data:image/png;base64,AAEC", "Invalid symbol 58, offset 4."},
      {"AAE", "Invalid padding"},
  };
  for (const auto& [content, text] : failures) {
    try {
      decode_binary_content(content);
      ADD_FAILURE() << content;
    } catch (const Failure& failure) {
      EXPECT_EQ(std::string(failure.what()), "Falha ao decodificar binário Base64: "s + text) << content;
    }
  }
  EXPECT_EQ(file_bytes("a.txt", "data:xyz"), "data:xyz");
}

TEST(ManagedFiles, NormalisedUniqueAndByteSorted) {
  const std::vector<records::ModFilePayload> files = {
      {"b.txt", ""}, {"a\\b.png", ""}, {"a/b.png", ""}, {"B.txt", ""}, {"a", ""},
      {"\xC3\xA9.txt", ""}, {"./a.txt", ""}, {"a.txt", ""}, {"a/b", ""}};
  EXPECT_EQ(collect_managed_files(files),
            (std::vector<std::string>{"./a.txt", "B.txt", "a", "a.txt", "a/b", "a/b.png", "b.txt", "\xC3\xA9.txt"}));
  try {
    collect_managed_files({{"ok.txt", ""}, {"../x", ""}, {"C:y", ""}});
    ADD_FAILURE();
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "Path traversal detectado: ../x");
  }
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

TEST(Destination, ModeAndNameChoice) {
  records::DesktopProjectCreatePayload payload;
  payload.basePath = "  /tmp/ws/  ";
  payload.mod.name = "Nome";
  payload.mod.modid = "  ";
  EXPECT_EQ(resolve_project_destination(payload).folder, "/tmp/ws/");  // exact: trimmed base
  for (const char* mode : {"ws", "exact", ""}) {
    payload.mode = mode;
    EXPECT_FALSE(resolve_project_destination(payload).workspace) << mode;
  }
  payload.mode = " WorkSpace ";
  ProjectDestination d = resolve_project_destination(payload);
  EXPECT_TRUE(d.workspace);
  EXPECT_EQ(d.folder, "/tmp/ws/nome");  // modid blank: the mod's name
  payload.folderName = " ";
  payload.projectName = "Meu Mod Legal!";
  EXPECT_EQ(resolve_project_destination(payload).folder, "/tmp/ws/meu-mod-legal");
  payload.folderName = "Pasta";
  EXPECT_EQ(resolve_project_destination(payload).folder, "/tmp/ws/pasta");
  payload.folderName.reset();
  payload.projectName.reset();
  payload.mod.name = "";
  EXPECT_EQ(resolve_project_destination(payload).folder, "/tmp/ws/velkor-project");
  payload.basePath = " \t";
  EXPECT_THROW(
      {
        try {
          resolve_project_destination(payload);
        } catch (const Failure& f) {
          EXPECT_STREQ(f.what(), "Caminho de pasta vazio.");
          throw;
        }
      },
      Failure);
}

TEST(NameMode, Normalised) {
  EXPECT_EQ(normalize_project_name_mode(std::nullopt), "linked");
  EXPECT_EQ(normalize_project_name_mode(" INDEPENDENT\n"), "independent");
  EXPECT_EQ(normalize_project_name_mode(""), "linked");
  EXPECT_EQ(normalize_project_name_mode("indep"), "linked");
}

TEST(Text, TrimUnicodeWhiteSpace) {
  EXPECT_EQ(trim(" \t\n\v\f\rx y\xC2\x85\xC2\xA0\xE1\x9A\x80\xE2\x80\x8A\xE2\x80\xA8\xE2\x80\xAF\xE3\x80\x80"), "x y");
  EXPECT_EQ(trim("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");  // zero-width space is not white space
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trim("\xFF "), "\xFF");
}

TEST(Text, LossyUtf8UsesMaximalSubparts) {
  const std::pair<std::string, std::string> cases[] = {
      {"\xF0\x9F\x98", "\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC3(", "\xEF\xBF\xBD("},
      {"\xEF\xBB\xBFok\r\n", "\xEF\xBB\xBFok\r\n"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"a\xF4\x90\x80\x80", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(utf8_lossy(in), out);
    EXPECT_EQ(is_valid_utf8(in), in == out);
  }
}

TEST(Text, RecentPathComparison) {
  EXPECT_TRUE(same_path_text("C:\\mods\\a", "c:\\MODS\\A"));
  EXPECT_FALSE(same_path_text("C:/mods/a", "C:\\mods\\a"));
  EXPECT_FALSE(same_path_text("C:\\Mods\\A", "C:\\Mods\\A\\"));
  EXPECT_FALSE(same_path_text("\xC3\x89", "\xC3\xA9"));  // only ASCII letters fold
}

TEST(Text, IdentifiersAreVersion4Uuids) {
  const std::string a = random_uuid_v4(), b = random_uuid_v4();
  EXPECT_NE(a, b);
  for (const std::string& id : {a, b}) {
    ASSERT_EQ(id.size(), 36u);
    for (std::size_t i = 0; i < id.size(); ++i) {
      if (i == 8 || i == 13 || i == 18 || i == 23) {
        EXPECT_EQ(id[i], '-');
      } else {
        EXPECT_TRUE((id[i] >= '0' && id[i] <= '9') || (id[i] >= 'a' && id[i] <= 'f')) << id;
      }
    }
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
  }
}

TEST(ExplorerCommandLine, FolderAndSelectedFile) {
  EXPECT_EQ(platform::explorer_command_line("C:\\mods\\x", true), "explorer C:\\mods\\x");
  EXPECT_EQ(platform::explorer_command_line("D:\\Meus Mods", true), "explorer \"D:\\Meus Mods\"");
  EXPECT_EQ(platform::explorer_command_line("D:\\Meus Mods\\", true), "explorer \"D:\\Meus Mods\\\\\"");
  EXPECT_EQ(platform::explorer_command_line("D:\\a b\\x.txt", false), "explorer /select,\"D:\\a b\\x.txt\"");
  EXPECT_EQ(platform::windows_quote_argument("a\\\"b"), "\"a\\\\\\\"b\"");
  EXPECT_EQ(platform::windows_quote_argument(""), "\"\"");
}

TEST(FileManagerRequest, ShowsFoldersOrSelectsItems) {
  EXPECT_EQ(platform::file_uri("/tmp/a b/ç'x"), "file:///tmp/a%20b/%C3%A7%27x");
  const auto folder = platform::file_manager_dbus_arguments("/tmp/p", true);
  EXPECT_EQ(folder[7], "org.freedesktop.FileManager1.ShowFolders");
  EXPECT_EQ(folder[8], "['file:///tmp/p']");
  EXPECT_EQ(platform::file_manager_dbus_arguments("/tmp/p/f.txt", false)[7], "org.freedesktop.FileManager1.ShowItems");
}

}  // namespace
}  // namespace velkor::projects
