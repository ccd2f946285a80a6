#pragma once
// The checks a generated mod passes before a Gradle workspace is made for it: files present, safe paths, no
// template placeholders left, the build files, the recipe folder of the game version, recipes that are JSON
// and, for Fabric, Java code written against the project's mapping profile. Pure: reads the payload only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.h"

namespace velkor::build {

/// The message of the first fault, or nothing when the mod passes.
std::optional<std::string> prepare_build_files(const records::BuildJarPayload& payload);

struct MappingMismatch {
  std::string path;         // as given, backslashes made slashes
  std::string found;        // the name of the other profile
  std::string replacement;  // its name in the active profile
};

/// The first Java source (payload order) that names a class of the other mapping profile. A profile other
/// than "mojang" or "yarn" (ASCII case ignored) finds nothing.
std::optional<MappingMismatch> find_mapping_mismatch(const std::vector<records::ModFilePayload>& files,
                                                     std::string_view profile);

/// True when the game version's recipes live in `recipe/` (1.21 and later), false for `recipes/`.
bool uses_singular_recipe_folder(std::string_view version);

}  // namespace velkor::build
