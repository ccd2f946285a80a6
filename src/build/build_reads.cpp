#include "build/build_reads.h"

#include <re2/re2.h>

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "base/ascii.h"

namespace velkor::build {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_word(char c) { return base::ascii_is_alnum(c) || c == '_'; }
bool ends_with_any(std::string_view text, std::initializer_list<std::string_view> ends) {
  return std::any_of(ends.begin(), ends.end(), [&](std::string_view end) { return text.ends_with(end); });
}

// ---------------------------------------------------------------------------------------------------------
// Comments

enum class CommentStyle { kC, kJson, kHash, kProperties, kNone };

CommentStyle comment_style_of(std::string_view path) {
  const std::string lower = base::ascii_lower(path);
  if (ends_with_any(lower, {".java", ".kt", ".kts", ".gradle", ".groovy", ".scala"})) return CommentStyle::kC;
  if (ends_with_any(lower, {".json", ".json5", ".jsonc", ".mcmeta"})) return CommentStyle::kJson;
  if (lower.ends_with(".properties")) return CommentStyle::kProperties;
  if (ends_with_any(lower, {".toml", ".yaml", ".yml", ".cfg", ".ini", ".conf", ".mcfunction"})) {
    return CommentStyle::kHash;
  }
  return CommentStyle::kNone;
}

void blank(std::string& out, std::string_view text) {
  for (const char c : text) out.push_back(c == '\n' ? '\n' : ' ');
}

// ---------------------------------------------------------------------------------------------------------
// Gradle scripts

struct Token {
  enum Kind { kIdent, kString, kPunct, kNewline } kind;
  std::string text;
};

// Identifiers, strings (their inner text), single punctuation characters and line breaks of a script.
std::vector<Token> tokens(std::string_view code) {
  std::vector<Token> out;
  std::size_t at = 0;
  auto ident_start = [](char c) { return base::ascii_is_alpha(c) || c == '_' || c == '$'; };
  while (at < code.size()) {
    const char c = code[at];
    if (c == '\n') {
      out.push_back({Token::kNewline, "\n"});
      ++at;
    } else if (is_space(c)) {
      ++at;
    } else if (ident_start(c)) {
      std::size_t end = at + 1;
      while (end < code.size() && (is_word(code[end]) || code[end] == '$')) ++end;
      out.push_back({Token::kIdent, std::string(code.substr(at, end - at))});
      at = end;
    } else if (base::ascii_is_digit(c)) {
      std::size_t end = at + 1;
      while (end < code.size() && (is_word(code[end]) || code[end] == '.')) ++end;
      out.push_back({Token::kPunct, std::string(code.substr(at, end - at))});
      at = end;
    } else if (code.substr(at, 3) == "\"\"\"" || code.substr(at, 3) == "'''") {
      const std::size_t end = code.find(code.substr(at, 3), at + 3);
      const std::size_t stop = end == std::string_view::npos ? code.size() : end;
      out.push_back({Token::kString, std::string(code.substr(at + 3, stop - at - 3))});
      at = std::min(code.size(), stop + 3);
    } else if (c == '"' || c == '\'') {
      std::size_t end = at + 1;
      while (end < code.size() && code[end] != c && code[end] != '\n') end += code[end] == '\\' ? 2 : 1;
      end = std::min(end, code.size());
      out.push_back({Token::kString, std::string(code.substr(at + 1, end - at - 1))});
      at = end < code.size() && code[end] == c ? end + 1 : end;
    } else {
      out.push_back({Token::kPunct, std::string(1, c)});
      ++at;
    }
  }
  return out;
}

// A statement's tokens as one text: identifiers and punctuation as written, strings in double quotes.
std::string joined(const std::vector<Token>& list) {
  std::string out;
  for (const Token& token : list) {
    if (!out.empty()) out.push_back(' ');
    if (token.kind == Token::kString) {
      out += '"' + token.text + '"';
    } else {
      out += token.text;
    }
  }
  return out;
}

struct ScriptEvent {
  std::string name;                // srcDir, srcDirs, setSrcDirs or from
  std::string context;             // the heads of the blocks around it and its statement up to it
  std::vector<std::string> heads;  // the block heads alone, innermost last
  std::vector<Token> args;
};

// The srcDir and from statements of a script, each with the blocks it stands in and its arguments.
std::vector<ScriptEvent> script_events(std::string_view code) {
  static const std::unordered_set<std::string_view> kEvents = {"srcDir", "srcDirs", "setSrcDirs", "from"};
  static const std::unordered_set<std::string_view> kContinuesAfter = {".", ",", "=", "+", "(", "[", ":",
                                                                       "?", "&", "|", "-", "*", "/"};
  const std::vector<Token> list = tokens(code);
  std::vector<ScriptEvent> events;
  std::vector<std::string> heads;
  std::vector<Token> statement;
  int depth = 0;
  std::vector<std::pair<std::size_t, std::size_t>> pending;  // event index, first argument
  auto close = [&] {
    for (const auto& [event, from] : pending) {
      if (from < statement.size()) events[event].args.assign(statement.begin() + from, statement.end());
    }
    pending.clear();
    statement.clear();
    depth = 0;
  };
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Token& token = list[i];
    if (token.kind == Token::kNewline) {
      std::size_t n = i + 1;
      while (n < list.size() && list[n].kind == Token::kNewline) ++n;
      const bool continues =
          depth > 0 ||
          (!statement.empty() && statement.back().kind == Token::kPunct &&
           kContinuesAfter.contains(statement.back().text)) ||
          (n < list.size() && list[n].kind == Token::kPunct && (list[n].text == "." || list[n].text == "?"));
      if (!continues) close();
      continue;
    }
    if (token.kind == Token::kPunct) {
      if (token.text == "(" || token.text == "[") ++depth;
      if ((token.text == ")" || token.text == "]") && depth > 0) --depth;
      if (token.text == ";" && depth == 0) {
        close();
        continue;
      }
      if (token.text == "{") {
        std::string head = joined(statement);
        close();
        heads.push_back(std::move(head));
        continue;
      }
      if (token.text == "}") {
        close();
        if (!heads.empty()) heads.pop_back();
        continue;
      }
    }
    if (token.kind == Token::kIdent && kEvents.contains(token.text)) {
      std::string context;
      for (const std::string& head : heads) context += head + " / ";
      context += joined(statement);
      events.push_back({token.text, std::move(context), heads, {}});
      pending.emplace_back(events.size() - 1, statement.size() + 1);
    }
    statement.push_back(token);
  }
  close();
  return events;
}

// A folder named by a script, relative to the project, lower case; none for one outside it or computed.
std::optional<std::string> script_folder(std::string_view text) {
  static const RE2 project_dir(
      R"(^\$(?:\{(?:project\.)?projectDir\}|projectDir|\{rootDir\}|rootDir|\{rootProject\.projectDir\})/)");
  static const RE2 absolute(R"(^(?:[A-Za-z]:)?/)");
  std::string path(text);
  std::replace(path.begin(), path.end(), '\\', '/');
  RE2::Replace(&path, project_dir, "");
  if (path.find('$') != std::string::npos || path.find("://") != std::string::npos ||
      RE2::PartialMatch(path, absolute)) {
    return std::nullopt;
  }
  while (path.starts_with("./")) path.erase(0, 2);
  while (path.ends_with('/')) path.pop_back();
  if (path.empty() || path == ".." || path.starts_with("../") || path.ends_with("/..") ||
      path.find("/../") != std::string::npos) {
    return std::nullopt;
  }
  return base::ascii_lower(path);
}

// The last match of a one-group pattern in the text, or empty.
std::string last_match(std::string_view text, const RE2& pattern) {
  std::string found;
  std::string value;
  re2::StringPiece rest(text.data(), text.size());
  while (RE2::FindAndConsume(&rest, pattern, &value)) found = value;
  return found;
}

std::string source_set_of(std::string_view context) {
  static const RE2 delegated(R"(\bval\s+(\w+)\s+by\s+sourceSets\b)");
  static const RE2 after_source_sets(
      R"re(\bsourceSets\b\s*(?:[./]\s*)?(?:(?:named|getByName|maybeCreate|create|register)\s*\(\s*)?(?:\[\s*)?"?(\w+)"?)re");
  static const RE2 bare(R"(\b(main|test|client)\b)");
  static const std::unordered_set<std::string_view> kNotASet = {"named",  "getByName", "maybeCreate",
                                                                "create", "register",  "getting"};
  std::string set;
  if (RE2::PartialMatch(context, delegated, &set)) return set;
  if (RE2::PartialMatch(context, after_source_sets, &set) && !kNotASet.contains(set)) return set;
  set = last_match(context, bare);
  return set.empty() ? "main" : set;
}

// The names of the task a block head declares when it is a ProcessResources, Copy or Sync task, else none.
std::vector<std::string> copy_task_of(std::string_view head) {
  static const RE2 registered(
      R"re(\btasks\s*\.\s*(?:register|create)\s*(?:<\s*(\w+)\s*>\s*)?\(\s*"([\w.-]+)"\s*(?:,\s*(\w+))?)re");
  static const RE2 declared(R"(\btask\s+(\w+)\s*\(\s*type\s*:\s*(\w+))");
  static const RE2 delegated(R"(\bval\s+(\w+)\s+by\s+tasks\s*\.\s*(?:registering|creating)\s*\(\s*(\w+))");
  static const RE2 variable(R"(\b(?:def|var|val)\s+(\w+)\s*(?::[^=]*)?=\s*tasks\b)");
  std::string name;
  std::string type;
  std::string late_type;
  if (RE2::PartialMatch(head, registered, &type, &name, &late_type)) {
    if (type.empty()) type = late_type;
  } else if (!RE2::PartialMatch(head, declared, &name, &type) && !RE2::PartialMatch(head, delegated, &name, &type)) {
    return {};
  }
  if (name.empty() || (type != "ProcessResources" && type != "Copy" && type != "Sync")) return {};
  std::vector<std::string> names{name};
  std::string held;
  if (RE2::PartialMatch(head, variable, &held)) names.push_back(held);
  return names;
}

constexpr std::string_view kRootScripts[] = {
    "build.gradle",
    "build.gradle.kts",
    "settings.gradle",
    "settings.gradle.kts",
    "gradle.properties",
    "gradle/libs.versions.toml",
    "gradle/wrapper/gradle-wrapper.properties",
};
// Folders of data generators' output that mod builds read as resources.
constexpr std::string_view kGeneratedResourceRoots[] = {"src/main/generated", "src/generated/resources"};

bool is_gradle_script(std::string_view lower) { return lower.ends_with(".gradle") || lower.ends_with(".gradle.kts"); }

bool is_build_src_script(std::string_view lower) {
  if (lower.starts_with("buildsrc/src/main/")) return true;
  if (!lower.starts_with("buildsrc/")) return false;
  const std::string_view rest = lower.substr(9);
  return rest.find('/') == std::string_view::npos && is_gradle_script(rest) && rest != ".gradle" &&
         rest != ".gradle.kts";
}

void push_unique(std::vector<std::string>& list, const std::string& value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

std::string project_path(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  std::size_t start = 0;
  for (;;) {
    if (out.compare(start, 2, "./") == 0) {
      start += 2;
    } else if (start < out.size() && out[start] == '/') {
      ++start;
    } else {
      break;
    }
  }
  return out.substr(start);
}

std::string without_comments(std::string_view path, std::string_view source) {
  const CommentStyle style = comment_style_of(path);
  if (style == CommentStyle::kNone) return std::string(source);
  std::string out;
  out.reserve(source.size());
  if (style == CommentStyle::kProperties) {
    std::size_t start = 0;
    while (start < source.size()) {
      const std::size_t feed = source.find('\n', start);
      const std::size_t end = feed == std::string_view::npos ? source.size() : feed;
      const std::string_view line = source.substr(start, end - start);
      const std::size_t first = line.find_first_not_of(" \t\f");
      if (first != std::string_view::npos && (line[first] == '#' || line[first] == '!')) {
        blank(out, line);
      } else {
        out.append(line);
      }
      if (feed != std::string_view::npos) out.push_back('\n');
      start = end + 1;
    }
    return out;
  }
  std::size_t at = 0;
  const std::size_t length = source.size();
  bool line_start = true;
  while (at < length) {
    const char c = source[at];
    const char next = at + 1 < length ? source[at + 1] : '\0';
    // Strings: triple-quoted ones (Kotlin, Groovy, Java text blocks, TOML) first.
    if ((style == CommentStyle::kC || style == CommentStyle::kHash) &&
        (source.substr(at, 3) == "\"\"\"" || source.substr(at, 3) == "'''")) {
      const std::size_t end = source.find(source.substr(at, 3), at + 3);
      const std::size_t stop = end == std::string_view::npos ? length : end + 3;
      out.append(source.substr(at, stop - at));
      at = stop;
      line_start = false;
      continue;
    }
    if (c == '"' || c == '\'') {
      std::size_t end = at + 1;
      while (end < length && source[end] != c) {
        if (source[end] == '\\') {
          ++end;
        } else if (source[end] == '\n' && style != CommentStyle::kJson) {
          break;
        }
        ++end;
      }
      const std::size_t stop = std::min(length, end + (end < length && source[end] == c ? 1 : 0));
      out.append(source.substr(at, stop - at));
      at = stop;
      line_start = false;
      continue;
    }
    const bool line_comment =
        (style != CommentStyle::kHash && c == '/' && next == '/') || (style == CommentStyle::kJson && c == '#') ||
        (style == CommentStyle::kHash && c == '#' && (line_start || (at > 0 && is_space(source[at - 1]))));
    if (line_comment) {
      const std::size_t end = source.find('\n', at);
      const std::size_t stop = end == std::string_view::npos ? length : end;
      blank(out, source.substr(at, stop - at));
      at = stop;
      continue;
    }
    if (style != CommentStyle::kHash && c == '/' && next == '*') {
      const std::size_t end = source.find("*/", at + 2);
      const std::size_t stop = end == std::string_view::npos ? length : end + 2;
      blank(out, source.substr(at, stop - at));
      at = stop;
      continue;
    }
    out.push_back(c);
    ++at;
    if (c == '\n') {
      line_start = true;
    } else if (c != ' ' && c != '\t') {
      line_start = false;
    }
  }
  return out;
}

BuildReads read_build(const std::vector<records::ModFilePayload>& files) {
  std::unordered_map<std::string, std::string_view> by_path;
  for (const records::ModFilePayload& file : files) {
    by_path.try_emplace(base::ascii_lower(project_path(file.path)), file.content);
  }
  BuildReads reads;
  std::deque<std::string> queue;
  for (const std::string_view path : kRootScripts) {
    if (!by_path.contains(std::string(path))) continue;
    reads.scripts.emplace(path);
    if (is_gradle_script(path)) queue.emplace_back(path);
  }
  // Scripts the build applies from other files, followed one step at a time.
  static const RE2 applied(
      R"re(\bapply\s*\(?\s*from\s*[:=]\s*(?:(?:project\s*\.\s*)?file\s*\(\s*)?(?:"([^"'\n]+)"|'([^"'\n]+)'))re");
  std::vector<std::string> codes;
  std::vector<ScriptEvent> events;
  while (!queue.empty()) {
    const std::string path = queue.front();
    queue.pop_front();
    std::string code = without_comments(path, by_path[path]);
    re2::StringPiece rest(code);
    std::string double_quoted;
    std::string single_quoted;
    while (RE2::FindAndConsume(&rest, applied, &double_quoted, &single_quoted)) {
      const std::optional<std::string> target = script_folder(double_quoted.empty() ? single_quoted : double_quoted);
      if (target && by_path.contains(*target) && reads.scripts.insert(*target).second && is_gradle_script(*target)) {
        queue.push_back(*target);
      }
    }
    for (ScriptEvent& event : script_events(code)) events.push_back(std::move(event));
    codes.push_back(std::move(code));
  }

  static const RE2 split_sets(R"(\bsplitEnvironmentSourceSets\b)");
  std::vector<std::string> sets{"main", "test"};
  if (std::any_of(codes.begin(), codes.end(),
                  [](const std::string& code) { return RE2::PartialMatch(code, split_sets); })) {
    sets.emplace_back("client");
  }
  std::map<std::string, std::vector<std::string>> roots;
  for (const std::string& set : sets) {
    for (const char* kind : {"java", "kotlin", "resources"}) {
      roots[set + ":" + kind] = {"src/" + set + "/" + kind};
    }
  }
  static const RE2 source_kind(R"(\b(resources|java|kotlin)\b)");
  static const RE2 process_resources(
      R"(\bprocessResources\b|\bwithType\s*(?:<\s*ProcessResources\s*>|\(\s*ProcessResources\b))");
  struct CopyTask {
    std::vector<std::string> names;
    std::vector<std::string> folders;
  };
  std::vector<CopyTask> tasks;
  std::unordered_set<std::string> referenced;
  for (const ScriptEvent& event : events) {
    if (event.name == "from") {
      std::vector<std::string> folders;
      for (const Token& token : event.args) {
        if (token.kind != Token::kString) continue;
        if (std::optional<std::string> folder = script_folder(token.text)) folders.push_back(std::move(*folder));
      }
      // The innermost block that is a copying task or the resources' own processing owns the `from`.
      for (std::size_t i = event.heads.size(); i-- > 0;) {
        std::vector<std::string> names = copy_task_of(event.heads[i]);
        if (!names.empty()) {
          tasks.push_back({std::move(names), folders});
          break;
        }
        if (RE2::PartialMatch(event.heads[i], process_resources)) {
          for (const std::string& folder : folders) push_unique(reads.template_roots, folder);
          break;
        }
      }
      continue;
    }
    const std::string kind = last_match(event.context, source_kind);
    if (kind.empty()) continue;
    const auto list = roots.find(source_set_of(event.context) + ":" + kind);
    if (list == roots.end()) continue;
    const bool replaces = event.name == "setSrcDirs" || (!event.args.empty() && event.args[0].text == "=");
    std::vector<std::string> named;
    for (const Token& token : event.args) {
      // A task among a resource folder's sources puts what it makes into the resources.
      if (kind == "resources" && token.kind != Token::kPunct) referenced.insert(token.text);
      if (token.kind != Token::kString) continue;
      if (std::optional<std::string> folder = script_folder(token.text)) named.push_back(std::move(*folder));
    }
    if (replaces) list->second.clear();
    list->second.insert(list->second.end(), named.begin(), named.end());
  }
  std::unordered_set<std::string> task_names;
  for (const CopyTask& task : tasks) {
    const bool used = std::any_of(task.names.begin(), task.names.end(),
                                  [&](const std::string& name) { return referenced.contains(name); });
    if (used) {
      for (const std::string& folder : task.folders) push_unique(reads.template_roots, folder);
    }
    for (const std::string& name : task.names) task_names.insert(base::ascii_lower(name));
  }
  auto collect = [&](std::vector<std::string>& into, const char* kind) {
    for (const std::string& set : sets) {
      for (const std::string& root : roots[set + ":" + kind]) {
        if (!task_names.contains(root)) push_unique(into, root);
      }
    }
  };
  std::vector<std::string> kotlin;
  collect(reads.source_roots, "java");
  collect(kotlin, "kotlin");
  reads.source_roots.insert(reads.source_roots.end(), kotlin.begin(), kotlin.end());
  collect(reads.resource_roots, "resources");
  for (const std::string_view root : kGeneratedResourceRoots) push_unique(reads.resource_roots, std::string(root));
  return reads;
}

std::optional<BuildFileRole> build_role_of(const BuildReads& reads, std::string_view path) {
  const std::string normal = project_path(path);
  const std::string lower = base::ascii_lower(normal);
  if (reads.scripts.contains(lower) || is_build_src_script(lower)) return BuildFileRole{BuildRole::kScript, normal};
  std::optional<BuildFileRole> found;
  std::size_t found_length = 0;
  auto consider = [&](BuildRole role, const std::vector<std::string>& roots) {
    for (const std::string& root : roots) {
      if (lower.size() > root.size() && lower.starts_with(root) && lower[root.size()] == '/' &&
          (!found || root.size() > found_length)) {
        found = BuildFileRole{role, normal.substr(root.size() + 1)};
        found_length = root.size();
      }
    }
  };
  consider(BuildRole::kSource, reads.source_roots);
  consider(BuildRole::kResource, reads.resource_roots);
  consider(BuildRole::kTemplate, reads.template_roots);
  return found;
}

bool judged_by_build_checks(const BuildReads& reads, std::string_view path) {
  const std::string lower = base::ascii_lower(path);
  if (ends_with_any(lower, {".md", ".markdown", ".adoc", ".asciidoc", ".rst"})) return false;
  return build_role_of(reads, path).has_value();
}

std::string_view recipe_folder_in(const BuildReads& reads, std::string_view path) {
  if (!base::ascii_lower(path).ends_with(".json")) return {};
  const std::optional<BuildFileRole> role = build_role_of(reads, path);
  if (!role || (role->role != BuildRole::kResource && role->role != BuildRole::kTemplate)) return {};
  const std::string inner = base::ascii_lower(role->inner);
  if (!inner.starts_with("data/")) return {};
  const std::size_t namespace_end = inner.find('/', 5);
  if (namespace_end == std::string::npos || namespace_end == 5) return {};
  const std::size_t folder_end = inner.find('/', namespace_end + 1);
  if (folder_end == std::string::npos) return {};
  const std::string_view folder = std::string_view(inner).substr(namespace_end + 1, folder_end - namespace_end - 1);
  if (folder == "recipe") return "recipe";
  if (folder == "recipes") return "recipes";
  return {};
}

ModMetadata mod_metadata_of(const BuildReads& reads, const std::vector<records::ModFilePayload>& files) {
  constexpr std::string_view kFabric = "fabric.mod.json";
  constexpr std::string_view kNeoForge[] = {"meta-inf/neoforge.mods.toml", "meta-inf/mods.toml"};
  auto neoforge_name = [&](std::string_view name) {
    return std::find(std::begin(kNeoForge), std::end(kNeoForge), name) != std::end(kNeoForge);
  };
  ModMetadata built;
  for (const records::ModFilePayload& file : files) {
    const std::optional<BuildFileRole> role = build_role_of(reads, file.path);
    if (!role || (role->role != BuildRole::kResource && role->role != BuildRole::kTemplate)) continue;
    const std::string inner = base::ascii_lower(role->inner);
    if (inner == kFabric) built.fabric.push_back(file.path);
    if (neoforge_name(inner)) built.neoforge.push_back(file.path);
  }
  // In a folder: a fabric.mod.json at the project's root is in no jar.
  auto anywhere = [&](auto named) {
    std::vector<std::string> found;
    for (const records::ModFilePayload& file : files) {
      if (named(base::ascii_lower(project_path(file.path)))) found.push_back(file.path);
    }
    return found;
  };
  if (built.fabric.empty()) {
    built.fabric = anywhere([&](const std::string& lower) { return lower.ends_with("/" + std::string(kFabric)); });
  }
  if (built.neoforge.empty()) {
    built.neoforge = anywhere([&](const std::string& lower) {
      return std::any_of(std::begin(kNeoForge), std::end(kNeoForge), [&](std::string_view name) {
        return lower == name || lower.ends_with("/" + std::string(name));
      });
    });
  }
  return built;
}

std::vector<const records::ModFilePayload*> build_scripts_of(const BuildReads& reads,
                                                             const std::vector<records::ModFilePayload>& files) {
  std::vector<const records::ModFilePayload*> scripts;
  for (const records::ModFilePayload& file : files) {
    const std::optional<BuildFileRole> role = build_role_of(reads, file.path);
    if (role && role->role == BuildRole::kScript && is_gradle_script(base::ascii_lower(project_path(file.path)))) {
      scripts.push_back(&file);
    }
  }
  return scripts;
}

namespace {

std::string catalog_key(std::string_view alias) {
  std::string key(alias);
  if (!key.empty() && (key.front() == '"' || key.front() == '\'')) key.erase(0, 1);
  if (!key.empty() && (key.back() == '"' || key.back() == '\'')) key.pop_back();
  for (char& c : key) c = c == '-' || c == '_' ? '.' : base::ascii_lower(c);
  return key;
}

// The text of the quoted string a value starts with, or nothing.
std::optional<std::string> quoted(std::string_view value) {
  static const RE2 pattern(R"re(^\s*(?:"([^"]*)"|'([^']*)'))re");
  std::string double_quoted;
  std::string single_quoted;
  if (!RE2::PartialMatch(value, pattern, &double_quoted, &single_quoted)) return std::nullopt;
  return double_quoted.empty() ? single_quoted : double_quoted;
}

}  // namespace

VersionCatalog parse_version_catalog(std::string_view text) {
  static const RE2 header(R"(^\[\s*([^\]]+?)\s*\]$)");
  static const RE2 entry(R"re(^("[^"]+"|'[^']+'|[\w.-]+)\s*=\s*(.*)$)re");
  static const RE2 field(R"re(([\w.-]+)\s*=\s*("[^"]*"|'[^']*'|\{[^}]*\}|[^,]+))re");
  VersionCatalog catalog;
  const std::string code = without_comments("x.toml", text);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= code.size();) {
    std::size_t feed = code.find('\n', start);
    if (feed == std::string::npos) feed = code.size();
    std::string line = code.substr(start, feed - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = feed + 1;
  }
  auto trim = [](std::string_view value) {
    const std::size_t first = value.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return std::string();
    const std::size_t last = value.find_last_not_of(" \t\r\n\f\v");
    return std::string(value.substr(first, last - first + 1));
  };
  std::string table;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = trim(lines[i]);
    std::string name;
    if (RE2::FullMatch(line, header, &name)) {
      table = name;
      continue;
    }
    std::string alias;
    std::string value;
    if (!RE2::FullMatch(line, entry, &alias, &value)) continue;
    // A value over several lines (an array, or an inline table as TOML 1.1 allows) ends where its bracket does.
    while ((value.starts_with('[') || value.starts_with('{')) && !trim(value).ends_with(']') &&
           !trim(value).ends_with('}') && i + 1 < lines.size()) {
      value += " " + trim(lines[++i]);
    }
    if (table != "libraries") continue;
    std::string module;
    if (const std::optional<std::string> plain = quoted(value)) {
      const std::size_t first = plain->find(':');
      if (first == std::string::npos) continue;
      const std::size_t second = plain->find(':', first + 1);
      module = plain->substr(0, second);
    } else {
      std::string body = trim(value);
      if (body.starts_with('{')) body.erase(0, 1);
      if (body.ends_with('}')) body.pop_back();
      std::unordered_map<std::string, std::string> fields;
      re2::StringPiece rest(body);
      std::string key;
      std::string field_value;
      while (RE2::FindAndConsume(&rest, field, &key, &field_value)) fields[trim(key)] = trim(field_value);
      if (fields.contains("module")) {
        module = quoted(fields["module"]).value_or("");
      } else if (fields.contains("group") && fields.contains("name")) {
        module = quoted(fields["group"]).value_or("") + ":" + quoted(fields["name"]).value_or("");
      }
    }
    if (!module.empty()) catalog.libraries.emplace_back(catalog_key(alias), module);
  }
  return catalog;
}

std::optional<VersionCatalog> version_catalog_of(const std::vector<records::ModFilePayload>& files) {
  for (const records::ModFilePayload& file : files) {
    if (base::ascii_lower(project_path(file.path)) == "gradle/libs.versions.toml") {
      return parse_version_catalog(file.content);
    }
  }
  return std::nullopt;
}

std::string catalog_module(const VersionCatalog& catalog, std::string_view accessor) {
  if (accessor.starts_with("libs.")) accessor.remove_prefix(5);
  const std::string key = catalog_key(accessor);
  for (const auto& [alias, module] : catalog.libraries) {
    if (alias == key) return module;
  }
  return {};
}

}  // namespace velkor::build
