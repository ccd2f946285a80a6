// The faults only the game would notice at start, on the broken copies of real-shaped mods of
// tests/fixtures/rules/game-start.json, and the version facts of tests/fixtures/rules/version-facts.json:
// the page is tested against the same tables and must give the same answers.

#include "build/game_start.h"

#include <gtest/gtest.h>

#include "build/prevalidation.h"
#include "platform/files.h"
#include "records/json.h"

#include <algorithm>
#include <string>
#include <vector>

namespace velkor::build {
namespace {

using records::ModFilePayload;

json::Value rules(const char* name) {
  return json::parse(platform::read_file(std::string(RULES_FIXTURE_DIR "/") + name));
}

TEST(SharedRules, GameStartFaults) {
  const json::Value table = rules("game-start.json");
  const json::Value& bases = *table.find("bases");
  const json::Array& cases = table.find("cases")->as_array();
  ASSERT_FALSE(cases.empty());
  for (const json::Value& entry : cases) {
    const std::string& name = entry.find("name")->as_string();
    const json::Value& base = *bases.find(entry.find("base")->as_string());
    // The base's files in their order; a file set anew keeps its place, a new one comes last.
    std::vector<ModFilePayload> payload_files;
    const auto put = [&](const std::string& path, const std::string& content) {
      const auto found = std::find_if(payload_files.begin(), payload_files.end(),
                                      [&](const ModFilePayload& file) { return file.path == path; });
      if (found == payload_files.end()) {
        payload_files.push_back({path, content});
      } else {
        found->content = content;
      }
    };
    for (const auto& [path, content] : base.find("files")->as_object()) put(path, content.as_string());
    if (const json::Value* set = entry.find("set")) {
      for (const auto& [path, content] : set->as_object()) put(path, content.as_string());
    }
    if (const json::Value* remove = entry.find("remove")) {
      for (const json::Value& path : remove->as_array()) {
        std::erase_if(payload_files, [&](const ModFilePayload& file) { return file.path == path.as_string(); });
      }
    }
    const json::Value* version_value = entry.find("version");
    const std::string version = (version_value ? version_value : base.find("version"))->as_string();
    const std::string& loader = base.find("loader")->as_string();
    const json::Value& fault = *entry.find("fault");
    const std::optional<std::string> expected =
        fault.is_null() ? std::nullopt : std::optional<std::string>(fault.as_string());

    EXPECT_EQ(game_start_fault(payload_files, version, loader), expected) << name;
    // The pre-validation before a build refuses it with the same text, and lets the others through.
    records::BuildJarPayload payload{};
    payload.mod.name = "M";
    payload.mod.modid = "m";
    payload.mod.files = payload_files;
    payload.version = version;
    payload.loader = loader;
    EXPECT_EQ(prepare_build_files(payload), expected) << name;
  }
}

TEST(SharedRules, VersionFacts) {
  const json::Value facts = rules("version-facts.json");
  const json::Value& folders = *facts.find("dataFolders");
  const json::Array& renames = folders.find("renames")->as_array();
  ASSERT_EQ(renames.size(), data_folder_renames().size());
  for (std::size_t i = 0; i < renames.size(); ++i) {
    EXPECT_EQ(renames[i].as_array()[0].as_string(), data_folder_renames()[i].plural);
    EXPECT_EQ(renames[i].as_array()[1].as_string(), data_folder_renames()[i].singular);
  }
  for (const json::Value& entry : folders.find("cases")->as_array()) {
    const std::string& version = entry.find("version")->as_string();
    EXPECT_EQ(uses_singular_data_folders(version), entry.find("singular")->as_bool()) << version;
    EXPECT_EQ(uses_singular_recipe_folder(version), entry.find("singular")->as_bool()) << version;
  }
  for (const json::Value& entry : facts.find("neoforgeMetadata")->as_array()) {
    const std::string& version = entry.find("version")->as_string();
    EXPECT_EQ(neoforge_metadata_file(version), entry.find("metadataFile")->as_string()) << version;
    EXPECT_EQ(neoforge_mod_loader_rule(version), entry.find("modLoader")->as_string()) << version;
  }
  for (const json::Value& entry : facts.find("modIds")->as_array()) {
    const std::string& id = entry.find("id")->as_string();
    EXPECT_EQ(fabric_mod_id_valid(id), entry.find("fabric")->as_bool()) << id;
    EXPECT_EQ(neoforge_mod_id_valid(id), entry.find("neoforge")->as_bool()) << id;
  }
}

}  // namespace
}  // namespace velkor::build
