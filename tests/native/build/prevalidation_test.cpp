// Pre-validation of a mod's files: one table of payloads and the first fault each one reports.

#include "build/prevalidation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/base64.h"
#include "build/build_reads.h"
#include "build/game_json.h"
#include "platform/files.h"
#include "projects/mod_files.h"
#include "records/json.h"

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace velkor::build {
namespace {

using records::ModFilePayload;

// The three base files are the smallest project the checks accept. kBuild and kProps hold no
// mapping marker, so a project made from them is judged under the mojang profile; a marker added
// to either would change the expected result of many rows below.
const ModFilePayload kBuild{"build.gradle", "plugins { id 'fabric-loom' }\n"};
const ModFilePayload kProps{"gradle.properties", "minecraft_version=1.21.1\n"};
const ModFilePayload kFabric{"src/main/resources/fabric.mod.json", "{\"id\":\"mm\"}"};

// The defaults describe a Fabric mod for 1.21.1, so a row names a version or loader only when that
// is what it tests. An empty list is allowed and stands for a payload without files.
records::BuildJarPayload payload(std::vector<ModFilePayload> files, std::string version = "1.21.1",
                                 std::string loader = "Fabric") {
  records::BuildJarPayload p{};
  p.mod.name = "M";
  p.mod.modid = "m";
  p.mod.files = std::move(files);
  p.version = std::move(version);
  p.loader = std::move(loader);
  return p;
}

// The base files plus `extra`, in that order.
std::vector<ModFilePayload> with(std::vector<ModFilePayload> extra) {
  // Nothing is replaced here: an extra file with the path of a base file stands beside it, as a
  // second file. Rows that need another build script or other properties therefore write out the
  // whole list instead of calling this.
  std::vector<ModFilePayload> files{kBuild, kProps, kFabric};
  files.insert(files.end(), extra.begin(), extra.end());
  return files;
}

// For example, nested(2) gives "[[]]", which is valid JSON of exactly that many levels. The depth
// must not be negative, since it becomes a string length.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Every row is one complete payload with the exact text of the fault it must report. Since only
// one fault comes back, a row also pins the order of the checks whenever its payload breaks more
// than one rule.
TEST(PrepareBuildFiles, FirstFaultWins) {
  // Stands in for an empty optional, so that accepted and refused payloads can share one string
  // column and one comparison.
  const std::string none = "<ok>";
  struct Case {
    const char* name;
    records::BuildJarPayload payload;
    std::string fault;
  };
  // The two paths differ only in the folder name. From 1.21 on the singular one is accepted and
  // the plural one refused; for 1.20.1 it is the other way round.
  const std::string recipe = "src/main/resources/data/m/recipe/a.json";
  const std::string recipes = "src/main/resources/data/m/recipes/a.json";
  // Faults are compared as whole strings, with the path as the payload spells it. The depth rows
  // sit on both sides of the limit: 1000 nested arrays pass and 1001 are refused. In the
  // byte-order mark row the hex escape ends at the brace because a brace is no hex digit; text
  // starting with a digit or a letter from a to f would be swallowed by the escape.
  const Case cases[] = {
      {"no files", payload({}), "Payload inválido: mod.files é obrigatório."},
      {"files checked in order: placeholder in the first before traversal in the third",
       payload({{"src/main/resources/a.txt", "id={{ MOD_ID }}"}, kBuild, {"../x", ""}}),
       "Placeholder não resolvido detectado em src/main/resources/a.txt."},
      {"braces that only pair up are no placeholder",
       payload(with({{"src/main/java/m/Grid.java", "int[][] g = {{1, 2}, {3}};"},
                     {"src/main/resources/data/m/tags/a.json", "{\"a\":{\"b\":{}}}"},
                     {".github/workflows/build.yml", "java-version: ${{ matrix.java }}"}})),
       none},
      {"traversal", payload({kBuild, {"src/../../x", ""}}), "Path traversal detectado: src/../../x"},
      {"unsafe", payload({{"C:/x", ""}}), "Caminho inseguro detectado: C:/x"},
      {"empty path", payload({{"//", ""}}), "Caminho inválido detectado."},
      {"only an opening brace pair passes", payload(with({{"src/main/resources/a.txt", "{{ only"}})), none},
      {"escaped placeholder", payload(with({{"src/main/java/m/B.java", "x \\${project.version}"}})),
       "Placeholder escapado inválido detectado em src/main/java/m/B.java."},
      {"binary files are not checked, in any letter case",
       payload(with({{"src/main/resources/a.png", "e3t9fQ=={{ A }}"}, {"src/main/resources/b.PNG", "{{ A }}"}})), none},
      {"no build script", payload({kProps, kFabric}), "Arquivo obrigatório ausente: build.gradle/build.gradle.kts."},
      {"a build script in a sub-folder does not count", payload({{"app/build.gradle", ""}, kProps, kFabric}),
       "Arquivo obrigatório ausente: build.gradle/build.gradle.kts."},
      {"letter case and a leading backslash still name the root script",
       payload({{"\\Build.Gradle.KTS", ""}, kProps, kFabric}), none},
      {"no properties", payload({kBuild, kFabric}), "Arquivo obrigatório ausente: gradle.properties."},
      {"no Fabric metadata", payload({kBuild, kProps}),
       "Arquivo obrigatório ausente: src/main/resources/fabric.mod.json."},
      {"Fabric metadata in the resource folder the script names",
       payload(
           {{"build.gradle", "sourceSets.main.resources.srcDirs = ['res']\n"}, kProps, {"res/fabric.mod.json", "{}"}}),
       none},
      {"a NeoForge mod needs no Fabric metadata",
       payload({kBuild,
                kProps,
                {"src/main/resources/META-INF/neoforge.mods.toml", "modLoader=\"javafml\"\n[[mods]]\nmodId=\"mm\"\n"}},
               "1.21.1", "NeoForge"),
       none},
      {"NeoForge metadata expanded from the templates folder, with Gradle's own references",
       payload({{"build.gradle",
                 "plugins { id 'net.neoforged.moddev' version '2.0.107' }\n"
                 "var generateModMetadata = tasks.register('generateModMetadata', ProcessResources) {\n"
                 "    from 'src/main/templates'\n    into 'build/generated/sources/modMetadata'\n}\n"
                 "javadoc { destinationDir = file(\"${project.buildDir}/docs\") }\n"},
                kProps,
                {"src/main/templates/META-INF/neoforge.mods.toml",
                 "modLoader=\"javafml\"\nloaderVersion=\"${loader_version_range}\"\n[[mods]]\nmodId=\"${mod_id}\"\n"}},
               "1.21.1", "NeoForge"),
       none},
      {"1.21 wants recipe/", payload(with({{recipes, "{}"}}), "1.21"),
       "Para versão 1.21, use pasta recipe/ em vez de recipes/. Arquivo: " + recipes},
      {"1.20.1 wants recipes/", payload(with({{recipe, "{}"}}), "1.20.1"),
       "Para versão 1.20.1, use pasta recipes/ em vez de recipe/. Arquivo: " + recipe},
      {"1.20.1 with recipes/ passes", payload(with({{recipes, "{}"}}), "1.20.1"), none},
      {"the version is repeated with its spaces", payload(with({{recipes, "{}"}}), " 1.21.4 "),
       "Para versão  1.21.4 , use pasta recipe/ em vez de recipes/. Arquivo: " + recipes},
      {"a recipe advancement is no recipe, in either version",
       payload(with({{"src/main/generated/data/m/advancement/recipes/misc/a.json", "{}"},
                     {"src/main/resources/data/m/advancement/recipe/a.json", "{}"}}),
               "1.21.1"),
       none},
      {"a recipe folder under a generated data folder is checked",
       payload(with({{"src/main/generated/data/m/recipes/a.json", "{}"}}), "1.21.1"),
       "Para versão 1.21.1, use pasta recipe/ em vez de recipes/. Arquivo: src/main/generated/data/m/recipes/a.json"},
      {"a path starting at data/ is no recipe", payload(with({{"data/m/recipe/a.json", "nope"}}), "1.20.1"), none},
      {"recipe .JSON in capitals", payload(with({{"src/main/resources/Data/m/Recipe/A.JSON", "nope"}}), "1.21.11"),
       "Receita JSON inválida detectada em src/main/resources/Data/m/Recipe/A.JSON."},
      {"recipe: an empty object", payload(with({{recipe, "{}"}})), none},
      {"recipe: an array with white space", payload(with({{recipe, " \r\n[]\t"}})), none},
      {"recipe: empty", payload(with({{recipe, ""}})), "Receita JSON inválida detectada em " + recipe + "."},
      {"recipe: a lone brace", payload(with({{recipe, "{"}})), "Receita JSON inválida detectada em " + recipe + "."},
      // The game's data loaders read the whole text strictly from 1.21.11 on; the older ones also took comments
      // and ignored what follows the value. Every version skips a byte-order mark.
      {"recipe: trailing text from 1.21.11 on", payload(with({{recipe, "{} x"}}), "1.21.11"),
       "Receita JSON inválida detectada em " + recipe + "."},
      {"recipe: trailing text before", payload(with({{recipe, "{} x"}})), none},
      {"recipe: a comment from 1.21.11 on", payload(with({{recipe, "// c\n{}"}}), "1.21.11"),
       "Receita JSON inválida detectada em " + recipe + "."},
      {"recipe: a comment before", payload(with({{recipe, "// c\n{}"}})), none},
      {"recipe: a byte-order mark", payload(with({{recipe, "\xEF\xBB\xBF{}"}}), "1.21.11"), none},
      {"recipe: 1000 levels", payload(with({{recipe, nested(1000)}})), none},
      {"recipe: 1001 levels", payload(with({{recipe, nested(1001)}})),
       "Receita JSON inválida detectada em " + recipe + "."},
  };
  // A non-fatal check with the row's name lets the remaining rows run after a failure, so one run
  // shows every row that a changed rule affects.
  for (const Case& c : cases) {
    EXPECT_EQ(prepare_build_files(c.payload).value_or(none), c.fault) << c.name;
  }
}

// Covers how the mapping profile is chosen and which name is then reported. The mismatch is seen
// only through the full pre-validation here, so each payload must first pass the checks for
// required files, placeholders and recipes.
TEST(PrepareBuildFiles, MappingProfileAndMismatch) {
  const std::string none = "<ok>";
  // Builds the complete message from its four variable parts, so the rows pin the active profile,
  // the file, the name found and the suggested replacement together.
  auto mismatch = [](const char* profile, const char* path, const char* found, const char* replacement) {
    return std::string("Mismatch de mapeamento Fabric detectado antes do Gradle. Perfil ativo: ") + profile +
           ". Arquivo: " + path + ". Import incompatível: " + found + ". Sugestão Riziz Arudez: substituir por " +
           replacement + ".";
  };
  // The path uses backslashes on purpose: the expected messages name src/main/java/A.java, so the
  // path has to be normalised before it is reported.
  const ModFilePayload identifier{"src\\main\\java\\A.java", "import net.minecraft.util.Identifier;"};
  // This class is matched through its package. The expected message names the prefix
  // net.minecraft.world.item. with its final dot and suggests another prefix, not a single class.
  const ModFilePayload item{"src/main/java/B.java", "import net.minecraft.world.item.Item;"};
  // There is no import keyword in this text, yet the row that uses it expects a fault: the name
  // itself is what counts, not the statement around it.
  const ModFilePayload location{"src/main/java/C.java", "net.minecraft.resources.ResourceLocation"};
  struct Case {
    const char* name;
    records::BuildJarPayload payload;
    std::string fault;
  };
  // Taken together the rows fix the precedence: velkor_mapping_profile wins over
  // officialMojangMappings(), which wins over a filled yarn_mappings; a yarn v2 classifier in the
  // build script also selects yarn, and with no marker the profile is mojang. Keys are matched in
  // their exact case while the file name gradle.properties is not, which is why GRADLE.properties,
  // coming later, replaces the earlier file and its yarn_mappings.
  const Case cases[] = {
      {"no markers: mojang", payload(with({identifier})),
       mismatch("mojang", "src/main/java/A.java", "net.minecraft.util.Identifier",
                "net.minecraft.resources.ResourceLocation")},
      {"a mojang name passes under mojang", payload(with({item})), none},
      {"YARN key beats officialMojangMappings()",
       payload({{"build.gradle", "mappings loom.officialMojangMappings()"},
                {"gradle.properties", "velkor_mapping_profile = YARN\nyarn_mappings="},
                kFabric,
                item}),
       mismatch("yarn", "src/main/java/B.java", "net.minecraft.world.item.", "net.minecraft.item.")},
      {"the key in capitals is ignored",
       payload({kBuild, {"gradle.properties", "VELKOR_MAPPING_PROFILE=yarn"}, kFabric, item}), none},
      {"an empty yarn_mappings does not select yarn",
       payload({kBuild, {"gradle.properties", "yarn_mappings="}, kFabric, item}), none},
      {"yarn_mappings with a value selects yarn",
       payload({kBuild, {"gradle.properties", "# c\n! c\nyarn_mappings: 1.21.1+build.3\r\n"}, kFabric, item}),
       mismatch("yarn", "src/main/java/B.java", "net.minecraft.world.item.", "net.minecraft.item.")},
      {"officialMojangMappings() beats a kept yarn_mappings",
       payload({{"build.gradle", "mappings loom.officialMojangMappings()"},
                {"gradle.properties", "yarn_mappings=1.21.1+build.3"},
                kFabric,
                item}),
       none},
      {"the v2 classifier in the build file gives yarn",
       payload({{"build.gradle", "mappings \"net.fabricmc:yarn:1.21.1+build.3:v2\""}, kProps, kFabric, item}),
       mismatch("yarn", "src/main/java/B.java", "net.minecraft.world.item.", "net.minecraft.item.")},
      {"the later of two gradle.properties is read",
       payload({kBuild, {"gradle.properties", "yarn_mappings=x"}, {"GRADLE.properties", "a=b"}, kFabric, item}), none},
      {"the earlier file is reported under yarn",
       payload({kBuild, {"gradle.properties", "yarn_mappings=x"}, kFabric, location, item}),
       mismatch("yarn", "src/main/java/C.java", "net.minecraft.resources.ResourceLocation",
                "net.minecraft.util.Identifier")},
      {"1.21.11 suggests Mojang's Identifier", payload(with({identifier}), "1.21.11"),
       mismatch("mojang", "src/main/java/A.java", "net.minecraft.util.Identifier",
                "net.minecraft.resources.Identifier")},
      {"1.21.11 under yarn names Mojang's Identifier",
       payload({kBuild,
                {"gradle.properties", "yarn_mappings=1.21.11+build.1"},
                kFabric,
                {"src/main/java/D.java", "import net.minecraft.resources.Identifier;"}},
               "1.21.11"),
       mismatch("yarn", "src/main/java/D.java", "net.minecraft.resources.Identifier", "net.minecraft.util.Identifier")},
      {"a Java file the build does not compile is not judged",
       payload(with({{"examples/Old.java", "import net.minecraft.util.Identifier;"}})), none},
      {"NeoForge ends before the mapping check", payload(with({identifier}), "1.21.1", "neoforge"), none},
      {"a loader in capitals with spaces runs the Fabric steps", payload(with({identifier}), "1.21.1", "  FABRIC "),
       mismatch("mojang", "src/main/java/A.java", "net.minecraft.util.Identifier",
                "net.minecraft.resources.ResourceLocation")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(prepare_build_files(c.payload).value_or(none), c.fault) << c.name;
  }
  // Names that contain one another do not cross.
  EXPECT_FALSE(find_mapping_mismatch({{"A.java", "net.minecraft.world.item.Item"}}, "mojang", "1.21.1"));
  // This is the yarn spelling, so it has to pass under yarn. In the check before it,
  // net.minecraft.world.item.Item holds "item." but not the full prefix net.minecraft.item., so
  // comparing whole prefixes keeps the two apart.
  EXPECT_FALSE(find_mapping_mismatch({{"A.java", "net.minecraft.entity.player.PlayerEntity"}}, "yarn", "1.21.1"));
  // The table refuses the same name under mojang. A profile that is neither mojang nor yarn has no
  // names to refuse, so the answer is empty and not a fallback to one of the two.
  EXPECT_FALSE(find_mapping_mismatch({{"A.java", "net.minecraft.util.Identifier"}}, "other", "1.21.1"));
}

json::Value rules(const char* name) {
  // RULES_FIXTURE_DIR has to be a string literal, because it is joined to the slash at compile
  // time. Callers keep the returned value in a local variable: the pointers that find() gives them
  // point into it and must not outlive it.
  return json::parse(platform::read_file(std::string(RULES_FIXTURE_DIR "/") + name));
}

// The tables below are the ones the page's copies of these rules are tested against too.
TEST(SharedRules, MappingProfile) {
  const json::Value vectors = rules("mapping-profile.json");
  const json::Array& cases = vectors.find("cases")->as_array();
  // Without this an empty table would run the loop zero times and the test would pass having
  // checked nothing.
  ASSERT_FALSE(cases.empty());
  for (const json::Value& entry : cases) {
    // Starts from the properties alone, so mapping_profile_of is asked about just the files the
    // entry describes, before the ones that only the full pre-validation needs are added.
    std::vector<ModFilePayload> files{{"gradle.properties", entry.find("properties")->as_string()}};
    // An entry may leave the build file out or set it to null; both mean that the profile has to
    // come from the other files.
    if (const json::Value* build = entry.find("buildFile"); build && !build->is_null()) {
      files.push_back({build->find("path")->as_string(), build->find("content")->as_string()});
    }
    // An entry with a catalog needs a build file of its own as well. The fallback to kBuild
    // further down applies only while gradle.properties is the single file, and without a build
    // script the pre-validation stops at that fault instead of the mismatch.
    if (const json::Value* catalog = entry.find("catalog")) {
      files.push_back({"gradle/libs.versions.toml", catalog->as_string()});
    }
    const std::string& name = entry.find("name")->as_string();
    const std::string& profile = entry.find("profile")->as_string();
    // Asks the rule directly first. The rest of the loop body then checks that the pre-validation
    // reaches the same profile by itself, so the two cannot drift apart.
    EXPECT_EQ(mapping_profile_of(files), profile) << name;
    // The pre-validation refuses exactly the names of the other profile.
    if (files.size() == 1) files.push_back(kBuild);
    // Keeps the fault for missing Fabric metadata out of the way, so that the import in the next
    // file is the only thing left to refuse.
    files.push_back(kFabric);
    // Picks an import that is wrong for the expected profile: under yarn a Mojang package,
    // otherwise a yarn one. A fault is thus due for every entry, and its text tells which profile
    // was active.
    files.push_back({"src/main/java/m/M.java",
                     profile == "yarn" ? "import net.minecraft.world.item.Item;" : "import net.minecraft.item.Item;"});
    const std::optional<std::string> fault = prepare_build_files(payload(files, entry.find("version")->as_string()));
    // Only the profile part of the message is searched, because the name found and the suggestion
    // differ between entries. The final dot makes the profile match as a whole word and not as the
    // start of a longer one.
    EXPECT_TRUE(fault && fault->find("Perfil ativo: " + profile + ".") != std::string::npos) << name;
  }
}

TEST(SharedRules, TemplatePlaceholders) {
  const json::Value vectors = rules("placeholders.json");
  const json::Array& cases = vectors.find("templateTokens")->as_array();
  ASSERT_FALSE(cases.empty());
  for (const json::Value& entry : cases) {
    const std::string& text = entry.find("text")->as_string();
    const bool expected = entry.find("placeholder")->as_bool();
    // Each text is judged twice, by the bare rule and inside a packed resource, to show that the
    // pre-validation adds no exception and no extra refusal of its own.
    EXPECT_EQ(has_template_placeholder(text), expected) << entry.find("name")->as_string();
    const std::optional<std::string> fault = prepare_build_files(payload(with({{"src/main/resources/a.txt", text}})));
    EXPECT_EQ(fault.has_value(), expected) << entry.find("name")->as_string() << ": " << fault.value_or("");
  }
  // Text inside a comment of the file's kind is no placeholder.
  for (const json::Value& entry : vectors.find("commented")->as_array()) {
    const std::string& name = entry.find("name")->as_string();
    const std::string& path = entry.find("path")->as_string();
    const std::string& text = entry.find("text")->as_string();
    const bool expected = entry.find("placeholder")->as_bool();
    // The path is passed along with the text because the kind of file decides what counts as a
    // comment: the same characters may be a comment in one file and plain content in another.
    EXPECT_EQ(has_template_placeholder(without_comments(path, text)), expected) << name;
    std::vector<ModFilePayload> files = with({});
    // An entry may use the path of a base file, such as build.gradle. Its content is then replaced
    // in place, since appending would leave two files with one path. The iterator is used only in
    // the branch that does not append, as push_back may invalidate it.
    const auto same = std::find_if(files.begin(), files.end(), [&](const ModFilePayload& f) { return f.path == path; });
    if (same == files.end()) {
      files.push_back({path, text});
    } else {
      same->content = text;
    }
    // Compares the optional as a whole, so an entry without a placeholder must produce no fault at
    // all, and one with a placeholder must produce this fault and no other.
    EXPECT_EQ(
        prepare_build_files(payload(files)),
        expected ? std::optional<std::string>("Placeholder não resolvido detectado em " + path + ".") : std::nullopt)
        << name;
  }
}

// Copies a JSON array of strings in its order. The pointer is used unchecked, so a key that may be
// absent has to be tested before the call, as is done below for the root folders.
std::vector<std::string> strings(const json::Value* list) {
  std::vector<std::string> out;
  for (const json::Value& entry : list->as_array()) out.push_back(entry.as_string());
  return out;
}

// One answer for one file: the checks refuse a build only for what the build reads.
TEST(SharedRules, BuildReads) {
  const json::Value vectors = rules("build-reads.json");
  const json::Array& cases = vectors.find("cases")->as_array();
  ASSERT_FALSE(cases.empty());
  for (const json::Value& entry : cases) {
    const std::string& name = entry.find("name")->as_string();
    std::vector<ModFilePayload> files;
    for (const json::Value& file : entry.find("files")->as_array()) {
      files.push_back({file.find("path")->as_string(), file.find("content")->as_string()});
    }
    // Read once for the unchanged project and then asked about every path. The pre-validation
    // calls further down get only the files and have to arrive at the same answer.
    const BuildReads reads = read_build(files);
    const std::vector<std::string> read = strings(entry.find("read"));
    const std::vector<std::string> unread = strings(entry.find("unread"));
    for (const std::string& path : read) EXPECT_TRUE(judged_by_build_checks(reads, path)) << name << ": " << path;
    for (const std::string& path : unread) EXPECT_FALSE(judged_by_build_checks(reads, path)) << name << ": " << path;
    // The three root lists are optional, so an entry states only those it is about. They are
    // compared as vectors, which makes the order of the folders part of the expectation.
    if (const json::Value* roots = entry.find("sourceRoots")) {
      EXPECT_EQ(reads.source_roots, strings(roots)) << name;
    }
    if (const json::Value* roots = entry.find("resourceRoots")) {
      EXPECT_EQ(reads.resource_roots, strings(roots)) << name;
    }
    if (const json::Value* roots = entry.find("templateRoots")) {
      EXPECT_EQ(reads.template_roots, strings(roots)) << name;
    }
    if (const json::Value* metadata = entry.find("metadata")) {
      const ModMetadata found = mod_metadata_of(reads, files);
      EXPECT_EQ(found.fabric, strings(metadata->find("fabric"))) << name;
      EXPECT_EQ(found.neoforge, strings(metadata->find("neoforge"))) << name;
    }
    // As it is the project passes; a placeholder refuses it exactly where the build reads it.
    EXPECT_EQ(prepare_build_files(payload(files, "1.21.1", "NeoForge")), std::nullopt) << name;
    // Walks both lists with one body and tells them apart by address: for a path from `read` the
    // placeholder fault is due, for one from `unread` nothing is.
    for (const std::vector<std::string>* paths : {&read, &unread}) {
      for (const std::string& path : *paths) {
        // A fresh copy for every path keeps a single placeholder in the project, so the fault can
        // only come from the file under test.
        std::vector<ModFilePayload> changed = files;
        for (ModFilePayload& file : changed) {
          // The line break in front ends a line comment that may close the file; otherwise the
          // placeholder would count as commented out. A path listed in `read` has to be among the
          // files, or nothing is changed and the expected fault does not appear.
          if (file.path == path) file.content += "\n{{ MOD_ID }}\n";
        }
        const std::optional<std::string> fault = prepare_build_files(payload(changed, "1.21.1", "NeoForge"));
        EXPECT_EQ(fault, paths == &read
                             ? std::optional<std::string>("Placeholder não resolvido detectado em " + path + ".")
                             : std::nullopt)
            << name << ": " << path;
      }
    }
    const json::Value* recipes = entry.find("recipes");
    // When the key is absent the loop runs over an empty array. Mixing the two forms makes the
    // expression a temporary copy, which the range-based loop keeps alive until it ends.
    for (const json::Value& recipe : recipes ? recipes->as_array() : json::Array{}) {
      const std::string& path = recipe.find("path")->as_string();
      const json::Value* folder = recipe.find("folder");
      // A null folder in the table means that the path is no recipe, which the function reports as
      // an empty string.
      EXPECT_EQ(recipe_folder_in(reads, path), folder->is_null() ? "" : folder->as_string()) << path;
      // In the other version's folder a recipe is refused; a file that is none passes in both. The mod's other
      // data stays out: its folders are those of one version only.
      std::vector<ModFilePayload> alone;
      // Drops the project's recipes and anything below a /data/ folder, which would be refused
      // under one of the two versions and hide the answer for the path under test. The build
      // script stays, so the folders it names still apply.
      std::copy_if(files.begin(), files.end(), std::back_inserter(alone), [&](const ModFilePayload& f) {
        return recipe_folder_in(reads, f.path).empty() && f.path.find("/data/") == std::string::npos;
      });
      // An empty object is accepted as recipe content, so only the folder can cause a refusal.
      alone.push_back({path, "{}"});
      for (const char* version : {"1.20.1", "1.21.1"}) {
        // For folder "recipe" and version 1.20.1 the comparison is true != false, so a refusal is
        // due; for 1.21.1 it is true != true and the file passes. For "recipes" both answers swap,
        // and a path that is no recipe is never due.
        const bool due =
            !folder->is_null() && (folder->as_string() == "recipe") != uses_singular_recipe_folder(version);
        EXPECT_EQ(prepare_build_files(payload(alone, version, "NeoForge")).has_value(), due)
            << path << " @ " << version;
      }
    }
  }
}

// Turns the views into strings so that both sides of a comparison have the same type. A
// string_view does not convert to string implicitly, but the iterator constructor of the vector
// builds each element explicitly.
std::vector<std::string> tolerances(const std::vector<std::string_view>& list) { return {list.begin(), list.end()}; }

TEST(SharedRules, JsonReading) {
  const json::Value vectors = rules("json-reading.json");
  for (const json::Value& entry : vectors.find("readings")->as_array()) {
    const std::string& name = entry.find("name")->as_string();
    const std::string& mode = entry.find("mode")->as_string();
    // Any mode other than "strict" and "lenient" falls through to kFirstValue, so a new mode in
    // the table needs its own branch here.
    const JsonReading reading =
        read_game_json(entry.find("text")->as_string(), mode == "strict"    ? JsonReadMode::kStrict
                                                        : mode == "lenient" ? JsonReadMode::kLenient
                                                                            : JsonReadMode::kFirstValue);
    // Fatal on purpose: `ok` decides whether the entry has a list of tolerated things or a fault
    // to compare, and going on with the wrong one would look for a key that the entry does not
    // have.
    ASSERT_EQ(reading.ok, entry.find("ok")->as_bool()) << mode << ": " << name;
    if (reading.ok) {
      EXPECT_EQ(tolerances(reading.tolerated), strings(entry.find("tolerated"))) << mode << ": " << name;
    } else {
      EXPECT_EQ(reading.fault, entry.find("fault")->as_uint()) << mode << ": " << name;
    }
  }
  for (const json::Value& entry : vectors.find("kinds")->as_array()) {
    const std::string& path = entry.find("path")->as_string();
    // Checked on its own before the judgements below, which take the kind from the path through
    // this same function.
    EXPECT_EQ(game_json_kind(path), entry.find("kind")->as_string()) << path;
  }
  for (const json::Value& entry : vectors.find("judgements")->as_array()) {
    const std::string& name = entry.find("name")->as_string();
    const std::string& path = entry.find("path")->as_string();
    const std::string& version = entry.find("version")->as_string();
    const std::string& text = entry.find("text")->as_string();
    const std::string& verdict = entry.find("verdict")->as_string();
    const JsonJudgement judged = judge_game_json(text, game_json_kind(path), version);
    // Words other than "read" and "tolerated" count as refused. The tolerated list is compared for
    // all three verdicts, so every judgement in the table has to carry one, even when it is empty.
    EXPECT_EQ(judged.verdict, verdict == "read"        ? JsonVerdict::kRead
                              : verdict == "tolerated" ? JsonVerdict::kTolerated
                                                       : JsonVerdict::kRefused)
        << name;
    EXPECT_EQ(tolerances(judged.tolerated), strings(entry.find("tolerated"))) << name;
    // A recipe the build packs is refused before the build only where the game refuses it.
    if (path.find("/recipe") == std::string::npos || version.empty()) continue;
    // A tolerated text must pass as well: "{} x" is accepted for 1.21.1 and refused for 1.21.11.
    // The path has to lie in the folder that fits the version, because a refusal for the folder
    // would count here as a refusal of the text.
    const std::optional<std::string> fault = prepare_build_files(payload(with({{path, text}}), version));
    EXPECT_EQ(fault.has_value(), verdict == "refused") << name << ": " << fault.value_or("");
  }
}

TEST(SharedRules, RecipeFolders) {
  const json::Value vectors = rules("recipe-folders.json");
  const json::Array& cases = vectors.find("cases")->as_array();
  ASSERT_FALSE(cases.empty());
  for (const json::Value& entry : cases) {
    const std::string& version = entry.find("version")->as_string();
    const std::string& folder = entry.find("folder")->as_string();
    // The direct question comes first; the same version then goes through the pre-validation with
    // a recipe in the folder the table names, which must pass.
    EXPECT_EQ(uses_singular_recipe_folder(version), folder == "recipe") << version;
    const std::string path = "src/main/resources/data/m/" + folder + "/a.json";
    EXPECT_EQ(prepare_build_files(payload(with({{path, "{}"}}), version)), std::nullopt) << version;
  }
  // A recipe is refused in the other version's folder; a file that is no recipe passes the recipe folder check in
  // both (the data folders of the other version are refused on their own).
  const json::Array& paths = vectors.find("recipePaths")->as_array();
  ASSERT_FALSE(paths.empty());
  for (const json::Value& entry : paths) {
    const std::string& path = entry.find("path")->as_string();
    const json::Value* folder = entry.find("folder");
    for (const char* version : {"1.20.1", "1.21.1"}) {
      const std::optional<std::string> fault = prepare_build_files(payload(with({{path, "{}"}}), version));
      // Looks for the recipe message alone, because another fault may come back for the same path.
      // The text is the common start of both forms, "recipe/" and "recipes/", so it catches a
      // refusal in either direction.
      const bool refused = fault && fault->find("use pasta recipe") != std::string::npos;
      // Works like the comparison in the BuildReads test: a refusal is due when the folder of the
      // path is not the one this version uses.
      const bool due = !folder->is_null() && (folder->as_string() == "recipe") != uses_singular_recipe_folder(version);
      EXPECT_EQ(refused, due) << path << " @ " << version;
    }
  }
}

TEST(RecipeFolder, ByGameVersion) {
  // A leading v and a suffix such as -pre1 do not disturb the reading, and a major number above 1
  // is enough by itself, with or without a minor one: "2" already counts as later than 1.21.
  for (const char* version : {"1.21", "1.21.4", "v1.21-pre1", "26.1", "2"}) {
    EXPECT_TRUE(uses_singular_recipe_folder(version)) << version;
  }
  // What cannot be read as a version gets the older, plural folder. The last entry has a minor
  // number too large for 32 bits; it must not be taken for a version later than 1.21.
  for (const char* version : {"1.20.6", "1", "", "abc", "1.99999999999"}) {
    EXPECT_FALSE(uses_singular_recipe_folder(version)) << version;
  }
}

// The mods in the shapes of real, shipping ones pass whole, as they are on disk.
TEST(PrepareBuildFiles, RealShapedModsPass) {
  namespace fs = std::filesystem;
  // Counted so that a folder without any mods fails the test at the end instead of passing unseen.
  std::size_t mods = 0;
  for (const fs::directory_entry& folder : fs::directory_iterator(REAL_MODS_DIR)) {
    if (!folder.is_directory()) continue;
    ++mods;
    // Starts as NeoForge and switches to Fabric once fabric.mod.json turns up. The default version
    // is cleared, so that an empty string can mean "not found yet" in the search below.
    records::BuildJarPayload p = payload({});
    p.loader = "NeoForge";
    p.version.clear();
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.path())) {
      if (!entry.is_regular_file()) continue;
      // Paths in a payload are relative to the mod and use forward slashes; generic_string gives
      // that form on Windows too.
      const std::string path = entry.path().lexically_relative(folder.path()).generic_string();
      const std::string bytes = platform::read_file(entry.path());
      // A payload holds text, so binary assets travel as base64 while other files keep their
      // bytes, including line endings and any byte-order mark.
      p.mod.files.push_back({path, projects::is_binary_asset_path(path) ? base::base64::encode(bytes) : bytes});
      if (path == "src/main/resources/fabric.mod.json") p.loader = "Fabric";
      // The game's version: gradle.properties' minecraft_version, or the version catalog's `minecraft`.
      for (const auto& [file, key, quote] : {std::tuple{"gradle.properties", "\nminecraft_version=", ""},
                                             std::tuple{"gradle/libs.versions.toml", "\nminecraft = \"", "\""}}) {
        // The keys begin with a line break so that they match only at the start of a line. The
        // break added in front lets a key on the very first line match too.
        const std::string text = "\n" + bytes;
        const std::size_t at = path == file ? text.find(key) : std::string::npos;
        // The first version found is kept. Directory order is unspecified, so in a mod where both
        // files give one, either may be the source.
        if (at == std::string::npos || !p.version.empty()) continue;
        const std::size_t start = at + std::string_view(key).size();
        // With "minecraft_version=1.21.1\r\n" the key matches at 0 and is 19 characters long, so
        // the value runs from 19 to the \r at 25 and gives "1.21.1". In the catalog the closing
        // quote ends it. When no end is found the length is larger than the rest, and substr stops
        // at the end of the text.
        p.version = text.substr(start, text.find_first_of(std::string("\r\n") + quote, start) - start);
      }
    }
    // Fatal, because without a version the result of the pre-validation would say nothing about
    // the mod.
    ASSERT_FALSE(p.version.empty()) << folder.path();
    EXPECT_EQ(prepare_build_files(p), std::nullopt) << folder.path() << " (" << p.loader << " " << p.version << ")";
  }
  EXPECT_NE(mods, 0u);
}

TEST(SharedRules, GradleWrapper) {
  const json::Value vectors = rules("gradle-wrapper.json");
  const json::Array& cases = vectors.find("cases")->as_array();
  ASSERT_FALSE(cases.empty());
  for (const json::Value& entry : cases) {
    const std::string& name = entry.find("name")->as_string();
    const std::vector<ModFilePayload> files =
        with({{"gradle/wrapper/gradle-wrapper.properties", entry.find("properties")->as_string()}});
    const json::Value* version = entry.find("version");
    const std::optional<std::string> found = wrapper_gradle_version(files);
    // Null in the table means that no version can be read from the properties, which is an empty
    // optional and not an empty string.
    if (version->is_null()) {
      EXPECT_EQ(found, std::nullopt) << name;
    } else {
      EXPECT_EQ(found, version->as_string()) << name;
    }
    // A wrapper that cannot start on Java 21 is refused before Gradle runs, naming its version.
    const std::optional<std::string> fault = prepare_build_files(payload(files));
    EXPECT_EQ(fault.has_value(), entry.find("tooOld")->as_bool()) << name << ": " << fault.value_or("");
    if (fault) {
      // The comma closes the number: "Gradle 8.1," is not found in a message about "Gradle 8.10,".
      EXPECT_NE(fault->find("Gradle " + *found + ","), std::string::npos) << *fault;
    }
  }
  // Without wrapper properties the program's own wrapper runs.
  EXPECT_EQ(wrapper_gradle_version(with({})), std::nullopt);
}

}  // namespace
}  // namespace velkor::build
