#pragma once
// What a mod's Gradle build reads, found in its own scripts: the scripts, properties and version catalog Gradle
// itself reads; the source and resource folders of its source sets (the defaults, those the scripts add or set
// with srcDir/srcDirs, the data generators' output folders); and the folders a ProcessResources or Copy task
// expands into the resources (the templates of a mod's metadata). Every check that can refuse a build judges
// only these files; the rest of a project folder (CI workflows, documentation, editor settings) is never read
// by the build and never a reason to refuse it. The page's checks follow the same rules.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "records/mod_records.h"

namespace velkor::build {

/// Backslashes as slashes, without a leading "./" or leading slashes.
std::string project_path(std::string_view path);

/// The text with its comments blanked out (same length, line breaks kept), by the comment syntax of the
/// file's kind: `//` and `/* */` in Java, Kotlin and Gradle scripts; those and `#` in JSON (the game's lenient
/// reading); `#` in TOML, YAML and the like; whole `#` or `!` lines in properties. Strings are kept.
std::string without_comments(std::string_view path, std::string_view text);

struct BuildReads {
  std::set<std::string> scripts;  // lower-case paths
  // Lower-case folders relative to the project, without a trailing slash.
  std::vector<std::string> source_roots;
  std::vector<std::string> resource_roots;
  std::vector<std::string> template_roots;
};

/// What the mod's build reads, from its root project's scripts.
BuildReads read_build(const std::vector<records::ModFilePayload>& files);

enum class BuildRole { kScript, kSource, kResource, kTemplate };

struct BuildFileRole {
  BuildRole role;
  std::string inner;  // the path inside its folder (letter case kept); a script's whole path
};

/// Where the build reads a file from, or nothing when it does not read it.
std::optional<BuildFileRole> build_role_of(const BuildReads& reads, std::string_view path);

/// Whether the build checks judge a file: the build reads it and it is no documentation.
bool judged_by_build_checks(const BuildReads& reads, std::string_view path);

/// "recipe" or "recipes" for a JSON file the build packs under data/NAMESPACE/ of its resources, else empty.
std::string_view recipe_folder_in(const BuildReads& reads, std::string_view path);

struct ModMetadata {
  std::vector<std::string> fabric;    // fabric.mod.json
  std::vector<std::string> neoforge;  // META-INF/neoforge.mods.toml, META-INF/mods.toml
};

/// The paths (as given) of the mod's metadata of each kind: those right under a resource or template folder;
/// when there are none of a kind, one of that kind in any folder (the build may take it from there in a way
/// these rules do not follow, and a check that refuses a build must be sure).
ModMetadata mod_metadata_of(const BuildReads& reads, const std::vector<records::ModFilePayload>& files);

/// The Gradle scripts the build reads, in the files' order.
std::vector<const records::ModFilePayload*> build_scripts_of(const BuildReads& reads,
                                                             const std::vector<records::ModFilePayload>& files);

/// The "group:name" modules of gradle/libs.versions.toml's [libraries], by accessor: the alias with '-', '_'
/// and '.' as '.', lower case ("fabric-api" is "fabric.api").
struct VersionCatalog {
  std::vector<std::pair<std::string, std::string>> libraries;
};

VersionCatalog parse_version_catalog(std::string_view text);

/// The mod's version catalog, or nothing.
std::optional<VersionCatalog> version_catalog_of(const std::vector<records::ModFilePayload>& files);

/// The module a script's `libs.ACCESSOR` names, or empty.
std::string catalog_module(const VersionCatalog& catalog, std::string_view accessor);

}  // namespace velkor::build
