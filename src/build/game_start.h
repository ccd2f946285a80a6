#pragma once
// What Gradle builds without a word and the game then refuses, or silently leaves out, when it starts: a mod
// id the loader refuses, an `@Mod` that names no mod of the metadata, a dependency on another game version,
// mixin configurations and classes the mod lacks, a metadata file without its required keys or of another
// version's name, data folders of another version. Only the faults the loader's own rules make certain are
// reported; the page (ui/src/mod/checks/gameStart.ts) finds the same ones, in the same order, with the same
// texts. Pure: reads the files only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/mod_records.h"

namespace velkor::build {

/// The first such fault as "MESSAGE Arquivo: PATH", or nothing. `loader` is "Fabric", "NeoForge" or "Forge"
/// (ASCII case and surrounding blanks ignored); any other name judges the data folders only.
std::optional<std::string> game_start_fault(const std::vector<records::ModFilePayload>& files, std::string_view version,
                                            std::string_view loader);

// The facts of a game version these checks judge by (tests/fixtures/rules/version-facts.json pins them).

/// The data folders 1.21 renamed, as {before, from 1.21}.
struct DataFolderRename {
  std::string_view plural;
  std::string_view singular;
};
const std::vector<DataFolderRename>& data_folder_renames();

/// True from 1.21, whose data folders have the singular names.
bool uses_singular_data_folders(std::string_view version);

/// "neoforge.mods.toml" from 1.20.5, "mods.toml" before.
std::string_view neoforge_metadata_file(std::string_view version);

/// Whether NeoForge refuses a metadata file without `modLoader`: "required" through 1.21.4, "optional" from
/// 1.21.9, "uncertain" between.
std::string_view neoforge_mod_loader_rule(std::string_view version);

/// Whether each loader takes the mod id: Fabric `[a-z][a-z0-9_-]{1,63}`, NeoForge and Forge `[a-z][a-z0-9_]{1,63}`.
bool fabric_mod_id_valid(std::string_view id);
bool neoforge_mod_id_valid(std::string_view id);

}  // namespace velkor::build
