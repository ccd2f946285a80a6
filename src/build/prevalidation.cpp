#include "build/prevalidation.h"

#include <re2/re2.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "base/ascii.h"
#include "base/utf8.h"
#include "build/build_reads.h"
#include "build/game_json.h"
#include "build/game_start.h"
#include "projects/mod_file_rules.h"

namespace velkor::build {
namespace {

std::string slashed(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string slashed_lower(std::string_view path) { return base::ascii_lower(slashed(path)); }

bool contains(std::string_view text, std::string_view needle) { return text.find(needle) != std::string_view::npos; }

bool is_fabric(std::string_view loader) { return base::ascii_iequals(base::trim_white_space(loader), "fabric"); }

// gradle.properties: key=value (or key:value) lines; comments start with '#' or '!'.
std::unordered_map<std::string, std::string> read_properties(std::string_view content) {
  std::unordered_map<std::string, std::string> map;
  std::size_t start = 0;
  while (start <= content.size()) {
    const std::size_t feed = content.find('\n', start);
    std::string_view line =
        content.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = base::trim_white_space(line);
    if (!line.empty() && line[0] != '#' && line[0] != '!') {
      std::size_t split = line.find('=');
      if (split == std::string_view::npos) split = line.find(':');
      if (split != std::string_view::npos) {
        const std::string_view key = base::trim_white_space(line.substr(0, split));
        const std::string_view value = base::trim_white_space(line.substr(split + 1));
        if (!key.empty()) map[std::string(key)] = std::string(value);
      }
    }
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  return map;
}

struct MappingPair {
  std::string_view mojang;
  std::string_view yarn;
};
constexpr MappingPair kMappingPairs[] = {
    {"net.minecraft.world.item.", "net.minecraft.item."},
    {"net.minecraft.world.entity.player.Player", "net.minecraft.entity.player.PlayerEntity"},
    {"net.minecraft.resources.ResourceLocation", "net.minecraft.util.Identifier"},
};
// From 1.21.11 on, Mojang's identifier class is net.minecraft.resources.Identifier.
constexpr MappingPair kMappingPairsFrom1_21_11[] = {
    {"net.minecraft.world.item.", "net.minecraft.item."},
    {"net.minecraft.world.entity.player.Player", "net.minecraft.entity.player.PlayerEntity"},
    {"net.minecraft.resources.Identifier", "net.minecraft.util.Identifier"},
};

std::vector<std::int32_t> version_numbers(std::string_view version) {
  std::vector<std::int32_t> numbers;
  std::size_t pos = 0;
  while (pos < version.size()) {
    if (!base::ascii_is_digit(version[pos])) {
      ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < version.size() && base::ascii_is_digit(version[end])) ++end;
    std::int32_t value = 0;
    const auto [ptr, error] = std::from_chars(version.data() + pos, version.data() + end, value);
    (void)ptr;
    numbers.push_back(error == std::errc() ? value : 0);  // too large for 32 bits counts as 0
    pos = end;
  }
  return numbers;
}

bool is_identifier_start(char c) { return base::ascii_is_alpha(c) || c == '_'; }
bool is_identifier_part(char c) {
  return base::ascii_is_alpha(c) || base::ascii_is_digit(c) || c == '_' || c == '.' || c == '-';
}
bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<std::string> wrapper_gradle_version(const std::vector<records::ModFilePayload>& files) {
  for (const records::ModFilePayload& file : files) {
    if (slashed_lower(file.path) != "gradle/wrapper/gradle-wrapper.properties") continue;
    const auto properties = read_properties(file.content);
    const auto url = properties.find("distributionUrl");
    if (url == properties.end()) return std::nullopt;
    std::string_view text = url->second;
    const std::size_t name = text.rfind("gradle-");
    if (name == std::string_view::npos) return std::nullopt;
    text.remove_prefix(name + 7);
    std::size_t end = 0;
    while (end < text.size() && (base::ascii_is_digit(text[end]) || text[end] == '.')) ++end;
    const std::string_view version = text.substr(0, end);
    if (version.empty() || !base::ascii_is_digit(version.front()) || version.back() == '.') return std::nullopt;
    const std::string_view rest = text.substr(end);
    if (!rest.ends_with("-bin.zip") && !rest.ends_with("-all.zip")) return std::nullopt;
    return std::string(version);
  }
  return std::nullopt;
}

bool gradle_too_old_for_java_21(std::string_view version) {
  const std::vector<std::int32_t> numbers = version_numbers(version);
  const std::int32_t major = numbers.empty() ? 0 : numbers[0];
  const std::int32_t minor = numbers.size() > 1 ? numbers[1] : 0;
  return major < 8 || (major == 8 && minor < 5);
}

bool uses_singular_recipe_folder(std::string_view version) {
  const std::vector<std::int32_t> numbers = version_numbers(version);
  if (numbers.empty()) return false;
  if (numbers[0] > 1) return true;
  return numbers[0] == 1 && numbers.size() > 1 && numbers[1] >= 21;
}

bool has_template_placeholder(std::string_view text) {
  for (std::size_t open = text.find("{{"); open != std::string_view::npos; open = text.find("{{", open + 1)) {
    if (open > 0 && text[open - 1] == '$') continue;  // a workflow expression, ${{ ... }}
    std::size_t pos = open + 2;
    while (pos < text.size() && is_blank(text[pos])) ++pos;
    if (pos >= text.size() || !is_identifier_start(text[pos])) continue;
    while (pos < text.size() && is_identifier_part(text[pos])) ++pos;
    while (pos < text.size() && is_blank(text[pos])) ++pos;
    if (text.substr(pos, 2) == "}}") return true;
  }
  return false;
}

std::string mapping_profile_of(const std::vector<records::ModFilePayload>& files) {
  std::unordered_map<std::string, std::string> properties;
  for (const records::ModFilePayload& file : files) {
    if (slashed_lower(file.path) == "gradle.properties") properties = read_properties(file.content);
  }
  if (auto it = properties.find("velkor_mapping_profile"); it != properties.end()) {
    const std::string value = base::ascii_lower(it->second);
    if (value == "mojang" || value == "yarn") return value;
  }
  // The build scripts' own mappings declarations name the profile the code is compiled against, read without
  // their comments; a `yarn_mappings` property or a Yarn library in the version catalog only decides when they
  // name none, since Mojang-mapped mods often keep those from the example project they started from. The
  // program's own marker counts wherever it stands.
  const BuildReads reads = read_build(files);
  std::string raw;
  std::string code;
  for (const records::ModFilePayload* script : build_scripts_of(reads, files)) {
    raw += base::ascii_lower(script->content) + "\n";
    code += base::ascii_lower(without_comments(script->path, script->content)) + "\n";
  }
  const std::optional<VersionCatalog> catalog = version_catalog_of(files);
  constexpr std::string_view kYarn = "net.fabricmc:yarn";
  auto is_yarn = [&](std::string_view module) { return base::ascii_iequals(module, kYarn); };
  if (contains(code, "officialmojangmappings()") || contains(raw, "velkor.mapping.profile=mojang")) return "mojang";
  if (contains(code, kYarn)) return "yarn";
  static const RE2 declaration(R"(\b(mappings\b[^\n]*))");
  static const RE2 accessor(R"(\blibs\.([\w.]+))");
  re2::StringPiece rest(code);
  std::string found;
  while (RE2::FindAndConsume(&rest, declaration, &found)) {
    if (contains(found, ":v2")) return "yarn";
    re2::StringPiece names(found);
    std::string name;
    while (catalog && RE2::FindAndConsume(&names, accessor, &name)) {
      if (is_yarn(catalog_module(*catalog, name))) return "yarn";
    }
  }
  if (contains(raw, "velkor.mapping.profile=yarn")) return "yarn";
  if (auto it = properties.find("yarn_mappings"); it != properties.end() && !it->second.empty()) return "yarn";
  if (catalog && std::any_of(catalog->libraries.begin(), catalog->libraries.end(),
                             [&](const auto& library) { return is_yarn(library.second); })) {
    return "yarn";
  }
  return "mojang";
}

std::optional<MappingMismatch> find_mapping_mismatch(const std::vector<records::ModFilePayload>& files,
                                                     std::string_view profile, std::string_view version) {
  const bool yarn = base::ascii_iequals(profile, "yarn");
  if (!yarn && !base::ascii_iequals(profile, "mojang")) return std::nullopt;
  const std::span<const MappingPair> pairs = game_version_at_least(version, 1, 21, 11)
                                                 ? std::span<const MappingPair>(kMappingPairsFrom1_21_11)
                                                 : kMappingPairs;
  for (const records::ModFilePayload& file : files) {
    std::string path = slashed(file.path);
    if (!base::ascii_lower(path).ends_with(".java")) continue;
    for (const MappingPair& pair : pairs) {
      const std::string_view found = yarn ? pair.mojang : pair.yarn;
      const std::string_view replacement = yarn ? pair.yarn : pair.mojang;
      if (contains(file.content, found)) return MappingMismatch{path, std::string(found), std::string(replacement)};
    }
  }
  return std::nullopt;
}

std::optional<std::string> prepare_build_files(const records::BuildJarPayload& payload) {
  const std::vector<records::ModFilePayload>& files = payload.mod.files;
  if (files.empty()) return "Payload inválido: mod.files é obrigatório.";

  // The checks judge what the build reads, outside comments: a CI workflow, the documentation or an editor's
  // settings are never a reason to refuse a build.
  const BuildReads reads = read_build(files);
  std::unordered_set<std::string> keys;
  for (const records::ModFilePayload& file : files) {
    const projects::PathCheck check = projects::check_relative_path(file.path);
    if (!check.ok()) return check.error;
    keys.insert(slashed_lower(check.path));
    if (projects::travels_as_base64(check.path, file.content) || !judged_by_build_checks(reads, check.path)) continue;
    const std::string code = without_comments(check.path, file.content);
    if (has_template_placeholder(code)) return "Placeholder não resolvido detectado em " + file.path + ".";
    if (contains(code, "\\${project.")) return "Placeholder escapado inválido detectado em " + file.path + ".";
  }

  if (!keys.contains("build.gradle") && !keys.contains("build.gradle.kts")) {
    return "Arquivo obrigatório ausente: build.gradle/build.gradle.kts.";
  }
  if (!keys.contains("gradle.properties")) return "Arquivo obrigatório ausente: gradle.properties.";
  // Only Fabric mods carry fabric.mod.json: asking it of a NeoForge or Forge mod would refuse every one of them.
  // It counts where the build takes it from (a resource folder, a template it expands), else in any folder.
  const bool fabric = is_fabric(payload.loader);
  if (fabric && mod_metadata_of(reads, files).fabric.empty()) {
    return "Arquivo obrigatório ausente: src/main/resources/fabric.mod.json.";
  }

  // The build always runs the mod's own wrapper on Java 21: a Gradle older than 8.5 cannot start there.
  if (const auto gradle = wrapper_gradle_version(files); gradle && gradle_too_old_for_java_21(*gradle)) {
    return "O wrapper do projeto usa Gradle " + *gradle +
           ", que não roda no Java 21 (o build sempre usa Java 21 e precisa de Gradle 8.5 ou mais novo). "
           "Arquivo: gradle/wrapper/gradle-wrapper.properties";
  }

  // The recipes the build packs, read as the game's data loaders of the version read them: a recipe they load
  // is never refused.
  const bool singular = uses_singular_recipe_folder(payload.version);
  for (const records::ModFilePayload& file : files) {
    const std::string_view folder = recipe_folder_in(reads, file.path);
    if (folder.empty()) continue;
    const bool in_plural = folder == "recipes";
    if (singular && in_plural) {
      return "Para versão " + payload.version + ", use pasta recipe/ em vez de recipes/. Arquivo: " + file.path;
    }
    if (!singular && !in_plural) {
      return "Para versão " + payload.version + ", use pasta recipes/ em vez de recipe/. Arquivo: " + file.path;
    }
    if (judge_game_json(file.content, "data", payload.version).verdict == JsonVerdict::kRefused) {
      return "Receita JSON inválida detectada em " + file.path + ".";
    }
  }

  if (auto fault = game_start_fault(files, payload.version, payload.loader)) return fault;
  if (!fabric) return std::nullopt;

  // Only the Java sources the build compiles: an example kept aside is not the mod's code.
  std::vector<records::ModFilePayload> compiled;
  for (const records::ModFilePayload& file : files) {
    const std::optional<BuildFileRole> role = build_role_of(reads, file.path);
    if (role && role->role == BuildRole::kSource && base::ascii_lower(file.path).ends_with(".java")) {
      compiled.push_back(file);
    }
  }
  const std::string profile = mapping_profile_of(files);
  if (auto mismatch = find_mapping_mismatch(compiled, profile, payload.version)) {
    return "Mismatch de mapeamento Fabric detectado antes do Gradle. Perfil ativo: " + profile +
           ". Arquivo: " + mismatch->path + ". Import incompatível: " + mismatch->found +
           ". Sugestão Riziz Arudez: substituir por " + mismatch->replacement + ".";
  }
  return std::nullopt;
}

}  // namespace velkor::build
