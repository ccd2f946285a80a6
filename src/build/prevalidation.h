#pragma once
// The checks a generated mod passes before a Gradle workspace is made for it: files present, safe paths, no
// template placeholders left in what the build reads, the build files, the recipe folder of the game version,
// recipes the game's reader takes and, for Fabric, compiled Java code written against the project's mapping
// profile. Pure: reads the payload only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/build_records.h"
#include "records/mod_records.h"

namespace velkor::build {

/// The message of the first fault, or nothing when the mod passes.
std::optional<std::string> prepare_build_files(const records::BuildJarPayload& payload);

struct MappingMismatch {
  std::string path;         // as given, backslashes made slashes
  std::string found;        // the name of the other profile
  std::string replacement;  // its name in the active profile
};

/// The first Java source (payload order) that names a class of the other mapping profile, with the name
/// of that class in the game version given. A profile other than "mojang" or "yarn" (ASCII case ignored)
/// finds nothing.
std::optional<MappingMismatch> find_mapping_mismatch(const std::vector<records::ModFilePayload>& files,
                                                     std::string_view profile, std::string_view version);

/// The Fabric mapping profile, "mojang" or "yarn", of the files' root gradle.properties, build scripts and
/// version catalog: `velkor_mapping_profile`, else the scripts' mappings declarations outside comments (Mojang's
/// official mappings, Yarn's artefact, a `v2` classifier, or a catalog library `libs.…` that is Yarn), else a
/// non-empty `yarn_mappings` or a Yarn library in the catalog, else "mojang".
std::string mapping_profile_of(const std::vector<records::ModFilePayload>& files);

/// True when the text holds a template placeholder: "{{", optional blanks, an identifier (a letter or '_',
/// then letters, digits, '_', '.', '-'), optional blanks, "}}", with no '$' right before it.
bool has_template_placeholder(std::string_view text);

/// The Gradle version the mod's own wrapper downloads: the `gradle-VERSION-bin.zip` (or `-all.zip`) that
/// `distributionUrl` of gradle/wrapper/gradle-wrapper.properties names, or nothing.
std::optional<std::string> wrapper_gradle_version(const std::vector<records::ModFilePayload>& files);

/// True when a Gradle version ("8.4", "7.6.1") is older than 8.5, the first that runs on Java 21.
bool gradle_too_old_for_java_21(std::string_view version);

/// True when the game version's recipes live in `recipe/` (1.21 and later), false for `recipes/`.
bool uses_singular_recipe_folder(std::string_view version);

}  // namespace velkor::build
