#pragma once
// What a mod folder says about itself, for making a project of a folder this program did not create: its
// loader, game version, mod id and name, read from the files the build and the loader read (gradle.properties
// and the loader's metadata file). What is not found, or not written plainly (a `${...}` the build fills in
// from elsewhere), stays unknown.

#include <optional>
#include <string>
#include <vector>

#include "records/mod_records.h"

namespace velkor::projects {

struct ModIdentity {
  std::optional<std::string> loader;   // "Fabric", "NeoForge" or "Forge"
  std::optional<std::string> version;  // the game version, e.g. "1.21.1"
  std::optional<std::string> modid;
  std::optional<std::string> name;
};

/// Reads the identity from the mod's files (relative paths, texts as the mod records carry them).
ModIdentity mod_identity(const std::vector<records::ModFilePayload>& files);

/// A mod id made of a folder's name: lower-case ASCII letters, digits and `_`, starting with a letter, at most
/// 64 characters; "meu_mod" when nothing of the name is left.
std::string modid_of_folder_name(std::string_view name);

}  // namespace velkor::projects
