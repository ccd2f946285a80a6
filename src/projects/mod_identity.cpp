#include "projects/mod_identity.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <string_view>

#include "records/json.h"

namespace velkor::projects {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// The keys of a properties file, as Gradle reads them for the simple lines mods use (`key=value`, `key: value`,
// `#` and `!` comments). Continued lines and escapes are left out: such a value stays unknown.
std::map<std::string, std::string> properties_of(std::string_view text) {
  std::map<std::string, std::string> keys;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == '#' || line.front() == '!' || line.back() == '\\') continue;
    const std::size_t sep = line.find_first_of("=:");
    if (sep == std::string_view::npos) continue;
    const std::string_view key = trimmed(line.substr(0, sep));
    const std::string_view value = trimmed(line.substr(sep + 1));
    if (!key.empty() && value.find('\\') == std::string_view::npos)
      keys.insert_or_assign(std::string(key), std::string(value));
  }
  return keys;
}

bool plain(const std::string& value) { return !value.empty() && value.find("${") == std::string::npos; }

// `${key}` filled from the properties, when it is the whole value.
std::optional<std::string> resolved(std::string value, const std::map<std::string, std::string>& properties) {
  value = std::string(trimmed(value));
  if (value.size() > 3 && value.starts_with("${") && value.back() == '}') {
    const auto at = properties.find(value.substr(2, value.size() - 3));
    if (at == properties.end() || !plain(at->second)) return std::nullopt;
    return at->second;
  }
  if (!plain(value)) return std::nullopt;
  return value;
}

// The first `key = "value"` of the first `[[mods]]` table of a mods.toml.
std::optional<std::string> toml_mods_value(std::string_view text, std::string_view key) {
  static const std::regex line_of(R"(^\s*([A-Za-z_]+)\s*=\s*"([^"]*)\"\s*(#.*)?$)");
  bool in_mods = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string line(trimmed(text.substr(start, end - start)));
    start = end + 1;
    if (line.starts_with("[")) {
      if (in_mods) return std::nullopt;  // the first mod's table ended without the key
      in_mods = line == "[[mods]]";
      continue;
    }
    std::smatch match;
    if (in_mods && std::regex_match(line, match, line_of) && match[1].str() == key) return match[2].str();
  }
  return std::nullopt;
}

bool is_game_version(std::string_view text) {
  static const std::regex version(R"(1\.\d{1,2}(\.\d{1,2})?)");
  return std::regex_match(std::string(text), version);
}

// Among several metadata files, the one the main resources hold comes first.
const records::ModFilePayload* metadata_file(const std::vector<records::ModFilePayload>& files, std::string_view name) {
  const records::ModFilePayload* found = nullptr;
  for (const records::ModFilePayload& file : files) {
    const std::string_view path = file.path;
    if (path != name && !path.ends_with("/" + std::string(name))) continue;
    if (path.find("/build/") != std::string_view::npos) continue;
    if (path.starts_with("src/main/")) return &file;
    if (!found) found = &file;
  }
  return found;
}

}  // namespace

ModIdentity mod_identity(const std::vector<records::ModFilePayload>& files) {
  ModIdentity identity;
  std::map<std::string, std::string> properties;
  for (const records::ModFilePayload& file : files) {
    if (file.path == "gradle.properties") properties = properties_of(file.content);
  }
  const auto property = [&](std::string_view key) -> std::optional<std::string> {
    const auto at = properties.find(std::string(key));
    if (at == properties.end() || !plain(at->second)) return std::nullopt;
    return at->second;
  };

  if (const records::ModFilePayload* fabric = metadata_file(files, "fabric.mod.json")) {
    identity.loader = "Fabric";
    try {
      const json::Value meta = json::parse(fabric->content);
      if (const json::Value* id = meta.find("id"); id && id->is_string())
        identity.modid = resolved(id->as_string(), properties);
      if (const json::Value* name = meta.find("name"); name && name->is_string()) {
        identity.name = resolved(name->as_string(), properties);
      }
      if (const json::Value* depends = meta.find("depends"); depends && depends->is_object()) {
        if (const json::Value* game = depends->find("minecraft"); game && game->is_string()) {
          std::string_view wanted = trimmed(game->as_string());
          while (!wanted.empty() && (wanted.front() == '~' || wanted.front() == '=' || wanted.front() == '^')) {
            wanted.remove_prefix(1);
          }
          if (is_game_version(wanted)) identity.version = std::string(wanted);
        }
      }
    } catch (const base::Failure&) {
      // A metadata file that does not read says nothing.
    }
  } else if (const records::ModFilePayload* neoforge = metadata_file(files, "META-INF/neoforge.mods.toml")) {
    identity.loader = "NeoForge";
    if (auto id = toml_mods_value(neoforge->content, "modId")) identity.modid = resolved(*id, properties);
    if (auto name = toml_mods_value(neoforge->content, "displayName")) identity.name = resolved(*name, properties);
  } else if (const records::ModFilePayload* forge = metadata_file(files, "META-INF/mods.toml")) {
    identity.loader = "Forge";
    if (auto id = toml_mods_value(forge->content, "modId")) identity.modid = resolved(*id, properties);
    if (auto name = toml_mods_value(forge->content, "displayName")) identity.name = resolved(*name, properties);
  } else if (property("neo_version")) {
    identity.loader = "NeoForge";
  } else if (property("loader_version") || property("fabric_version")) {
    identity.loader = "Fabric";
  } else if (property("forge_version")) {
    identity.loader = "Forge";
  }

  if (const auto game = property("minecraft_version"); game && is_game_version(*game)) identity.version = game;
  if (!identity.modid) identity.modid = property("mod_id");
  if (!identity.name) identity.name = property("mod_name");
  if (identity.modid && identity.modid->empty()) identity.modid.reset();
  if (identity.name && identity.name->empty()) identity.name.reset();
  return identity;
}

std::string modid_of_folder_name(std::string_view name) {
  std::string id;
  for (const char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) && u < 0x80) {
      id.push_back(static_cast<char>(std::tolower(u)));
    } else if (!id.empty() && id.back() != '_') {
      id.push_back('_');
    }
  }
  while (!id.empty() && (id.back() == '_')) id.pop_back();
  while (!id.empty() && !std::isalpha(static_cast<unsigned char>(id.front()))) id.erase(id.begin());
  if (id.size() > 64) id.resize(64);
  while (!id.empty() && id.back() == '_') id.pop_back();
  return id.empty() ? "meu_mod" : id;
}

}  // namespace velkor::projects
