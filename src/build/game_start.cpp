#include "build/game_start.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>
#include <variant>

#include "base/ascii.h"
#include "build/build_reads.h"
#include "projects/mod_file_rules.h"
#include "records/json.h"

namespace velkor::build {
namespace {

using Properties = std::unordered_map<std::string, std::string>;

struct TextFile {
  std::string path;
  std::string_view content;
};

struct Issue {
  bool error;
  std::string message;
  std::string file;
};

using Issues = std::vector<Issue>;

bool starts_with(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }
bool ends_with(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }
bool contains(std::string_view text, std::string_view needle) { return text.find(needle) != std::string_view::npos; }

std::string trim(std::string_view text) {
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && (text[start] == ' ' || text[start] == '\t' || text[start] == '\r' || text[start] == '\n' ||
                         text[start] == '\f' || text[start] == '\v')) {
    ++start;
  }
  while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' ||
                         text[end - 1] == '\n' || text[end - 1] == '\f' || text[end - 1] == '\v')) {
    --end;
  }
  return std::string(text.substr(start, end - start));
}

/// The build's output and tool folders hold copies, never the mod's own files.
bool in_output_folder(std::string_view path) {
  for (std::string_view folder : {"build/", "out/", "bin/", "run/", ".gradle/", ".idea/"}) {
    if (starts_with(path, folder)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------------------
// Game versions, compared as the page compares them: the first three numbers, a missing one 0.

std::array<std::int64_t, 3> version_triple(std::string_view text) {
  std::array<std::int64_t, 3> parts{0, 0, 0};
  std::size_t found = 0;
  std::size_t i = 0;
  while (i < text.size() && found < 3) {
    if (!base::ascii_is_digit(text[i])) {
      ++i;
      continue;
    }
    std::int64_t value = 0;
    while (i < text.size() && base::ascii_is_digit(text[i])) {
      value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), INT64_MAX / 16);
      ++i;
    }
    parts[found++] = value;
  }
  return parts;
}

int compare_version(std::string_view version, std::array<std::int64_t, 3> other) {
  const auto parts = version_triple(version);
  for (std::size_t i = 0; i < 3; ++i) {
    if (parts[i] != other[i]) return parts[i] < other[i] ? -1 : 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Dependency ranges: Fabric Loader's predicates and the Maven ranges of mods.toml. `nullopt` where the text
// does not fully read.

struct SemVersion {
  std::vector<std::int64_t> parts;
  std::optional<std::string> pre;
};

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return base::ascii_is_digit(c); });
}

std::optional<std::vector<std::int64_t>> numeric_parts(std::string_view text) {
  std::vector<std::int64_t> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    const std::string_view part =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!all_digits(part)) return std::nullopt;
    std::int64_t value = 0;
    for (char c : part) value = std::min<std::int64_t>(value * 10 + (c - '0'), INT64_MAX / 16);
    parts.push_back(value);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

std::optional<SemVersion> parse_sem_version(std::string_view text) {
  const std::size_t plus = text.find('+');
  const std::string_view core = text.substr(0, plus);
  const std::size_t dash = core.find('-');
  auto parts = numeric_parts(core.substr(0, dash));
  if (!parts) return std::nullopt;
  SemVersion version{std::move(*parts), std::nullopt};
  if (dash != std::string_view::npos) version.pre = std::string(core.substr(dash + 1));
  return version;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

int compare_pre(std::string_view a, std::string_view b) {
  const auto left = split(a, '.');
  const auto right = split(b, '.');
  for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    if (i >= left.size()) return -1;
    if (i >= right.size()) return 1;
    const bool x_number = all_digits(left[i]);
    const bool y_number = all_digits(right[i]);
    if (x_number && y_number) {
      const auto x = numeric_parts(left[i])->front();
      const auto y = numeric_parts(right[i])->front();
      if (x != y) return x < y ? -1 : 1;
    } else if (x_number != y_number) {
      return x_number ? -1 : 1;
    } else if (left[i] != right[i]) {
      return left[i] < right[i] ? -1 : 1;
    }
  }
  return 0;
}

int compare_sem(const SemVersion& a, const SemVersion& b) {
  for (std::size_t i = 0; i < std::max(a.parts.size(), b.parts.size()); ++i) {
    const std::int64_t x = i < a.parts.size() ? a.parts[i] : 0;
    const std::int64_t y = i < b.parts.size() ? b.parts[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  if (!a.pre || !b.pre) return a.pre.has_value() == b.pre.has_value() ? 0 : (a.pre ? -1 : 1);
  return compare_pre(*a.pre, *b.pre);
}

std::optional<bool> fabric_term_matches(std::string_view term, const SemVersion& version) {
  if (term == "*") return true;
  std::string_view op = "=";
  for (std::string_view candidate : {">=", "<=", ">", "<", "=", "~", "^"}) {
    if (starts_with(term, candidate)) {
      op = candidate;
      term.remove_prefix(candidate.size());
      break;
    }
  }
  if (term.empty()) return std::nullopt;
  const char last = term.back();
  if (term.size() >= 2 && term[term.size() - 2] == '.' && (last == 'x' || last == 'X' || last == '*')) {
    if (op != "=") return std::nullopt;
    const auto prefix = numeric_parts(term.substr(0, term.size() - 2));
    if (!prefix) return std::nullopt;
    for (std::size_t i = 0; i < prefix->size(); ++i) {
      const std::int64_t part = i < version.parts.size() ? version.parts[i] : 0;
      if (part != (*prefix)[i]) return false;
    }
    return true;
  }
  const auto wanted = parse_sem_version(term);
  if (!wanted) return std::nullopt;
  const int order = compare_sem(version, *wanted);
  if (op == ">=") return order >= 0;
  if (op == "<=") return order <= 0;
  if (op == ">") return order > 0;
  if (op == "<") return order < 0;
  if (op == "=") return order == 0;
  const auto part = [&](std::size_t i) { return i < version.parts.size() ? version.parts[i] : 0; };
  if (op == "~") {
    bool same_line = true;
    for (std::size_t i = 0; i < std::min<std::size_t>(2, wanted->parts.size()); ++i) {
      if (part(i) != wanted->parts[i]) same_line = false;
    }
    return order >= 0 && same_line;
  }
  return order >= 0 && part(0) == wanted->parts[0];
}

/// Fabric Loader's answer for a `depends` value: space-separated terms all hold, and of a list any one.
std::optional<bool> fabric_predicate_matches(const std::vector<std::string>& alternatives, std::string_view game) {
  const auto version = parse_sem_version(trim(game));
  if (!version || alternatives.empty()) return std::nullopt;
  bool unknown = false;
  for (const std::string& alternative : alternatives) {
    std::vector<std::string> terms;
    std::string current;
    for (char c : alternative) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        if (!current.empty()) terms.push_back(std::move(current));
        current.clear();
      } else {
        current += c;
      }
    }
    if (!current.empty()) terms.push_back(std::move(current));
    if (terms.empty()) return std::nullopt;
    bool holds = true;
    for (const std::string& term : terms) {
      const auto matches = fabric_term_matches(term, *version);
      if (!matches) unknown = true;
      if (matches != std::optional<bool>(true)) holds = false;
    }
    if (holds) return true;
  }
  if (unknown) return std::nullopt;
  return false;
}

std::optional<int> compare_numeric(std::string_view a, std::string_view b) {
  const auto x = numeric_parts(a);
  const auto y = numeric_parts(b);
  if (!x || !y) return std::nullopt;
  return compare_sem({*x, std::nullopt}, {*y, std::nullopt});
}

/// A Maven version range of mods.toml; a bare version is a recommendation any version meets.
std::optional<bool> maven_range_matches(std::string_view range_text, std::string_view game) {
  const std::string written = trim(range_text);
  if (written.empty()) return std::nullopt;
  if (written[0] != '[' && written[0] != '(') {
    if (written.find_first_of("[](),") != std::string::npos) return std::nullopt;
    return true;
  }
  bool unknown = false;
  std::size_t at = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (at < written.size()) {
    while (at < written.size() && blank(written[at])) ++at;
    if (at >= written.size() || (written[at] != '[' && written[at] != '(')) return std::nullopt;
    const char open = written[at++];
    const std::size_t close_at = written.find_first_of("])", at);
    if (close_at == std::string::npos) return std::nullopt;
    const std::string_view inside = std::string_view(written).substr(at, close_at - at);
    if (inside.find_first_of("[]()") != std::string_view::npos) return std::nullopt;
    const char close = written[close_at];
    at = close_at + 1;
    while (at < written.size() && blank(written[at])) ++at;
    if (at < written.size()) {
      if (written[at] != ',') return std::nullopt;
      ++at;
    }
    const std::size_t comma = inside.find(',');
    if (comma != std::string_view::npos && inside.find(',', comma + 1) != std::string_view::npos) return std::nullopt;
    const std::string low = trim(inside.substr(0, comma));
    const std::string high = comma == std::string_view::npos ? low : trim(inside.substr(comma + 1));
    const auto low_order = low.empty() ? std::optional<int>(1) : compare_numeric(game, low);
    const auto high_order = high.empty() ? std::optional<int>(-1) : compare_numeric(game, high);
    if (!low_order || !high_order) {
      unknown = true;
      continue;
    }
    const bool above_low = open == '[' ? *low_order >= 0 : *low_order > 0;
    const bool below_high = close == ']' ? *high_order <= 0 : *high_order < 0;
    if (comma == std::string_view::npos && (open != '[' || close != ']')) return std::nullopt;
    if (above_low && below_high) return true;
  }
  if (unknown) return std::nullopt;
  return false;
}

// ---------------------------------------------------------------------------------------------------------
// The part of TOML a metadata file uses (ui/src/mod/checks/modsToml.ts reads it the same way).

struct TomlValue;
using TomlArray = std::vector<TomlValue>;
struct TomlValue {
  std::variant<std::string, bool, double, TomlArray> data;
};
/// A key whose value did not read holds nothing.
using TomlValues = std::map<std::string, std::optional<TomlValue>>;

struct TomlTable {
  std::string name;
  bool array = false;
  TomlValues values;
};

struct ModsToml {
  TomlValues top;
  std::vector<TomlTable> tables;
};

bool is_bare_key_char(char c) { return base::ascii_is_alnum(c) || c == '_' || c == '-'; }

bool is_template_key(std::string_view part) {
  if (part.size() < 4 || !starts_with(part, "${") || part.back() != '}') return false;
  const std::string_view name = part.substr(2, part.size() - 3);
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return base::ascii_is_alnum(c) || c == '_' || c == '.' || c == '-';
  });
}

std::optional<std::string> read_key(std::string_view text) {
  std::vector<std::string> parts;
  std::string rest = trim(text);
  while (!rest.empty()) {
    std::string part;
    if (rest[0] == '"' || rest[0] == '\'') {
      const std::size_t close = rest.find(rest[0], 1);
      if (close == std::string::npos) return std::nullopt;
      part = rest.substr(1, close - 1);
      rest = trim(std::string_view(rest).substr(close + 1));
    } else {
      const std::size_t dot = rest.find('.');
      part = trim(std::string_view(rest).substr(0, dot));
      if (!is_template_key(part) &&
          (part.empty() || !std::all_of(part.begin(), part.end(), [](char c) { return is_bare_key_char(c); }))) {
        return std::nullopt;
      }
      rest = dot == std::string::npos ? std::string() : rest.substr(dot);
    }
    parts.push_back(std::move(part));
    if (!rest.empty() && rest[0] == '.') {
      rest = trim(std::string_view(rest).substr(1));
    } else if (!rest.empty()) {
      return std::nullopt;
    }
  }
  if (parts.empty()) return std::nullopt;
  std::string joined = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) joined += "." + parts[i];
  return joined;
}

void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string unescape_basic(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char escape = text[i + 1];
    // A backslash before a line break is kept as it is, as the page's reader keeps it.
    if (escape == '\n' || escape == '\r') {
      out += '\\';
      continue;
    }
    ++i;
    const std::size_t digits = escape == 'u' ? 4 : escape == 'U' ? 8 : 0;
    if (digits > 0 && i + digits < text.size()) {
      const std::string_view hex = text.substr(i + 1, digits);
      const bool is_hex = std::all_of(hex.begin(), hex.end(), [](char c) {
        return base::ascii_is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      });
      if (is_hex) {
        std::uint32_t code = 0;
        std::from_chars(hex.data(), hex.data() + hex.size(), code, 16);
        if (code <= 0x10FFFF) {
          append_utf8(out, code);
        } else {
          out += '\\';
          out += escape;
          out += hex;
        }
        i += digits;
        continue;
      }
    }
    switch (escape) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      default:
        out += escape;
    }
  }
  return out;
}

struct Scan {
  std::optional<TomlValue> value;
  std::size_t end;
};

Scan read_value(std::string_view text, std::size_t at) {
  std::size_t i = at;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  for (std::string_view quote : {std::string_view("\"\"\""), std::string_view("'''")}) {
    if (text.substr(i, 3) == quote) {
      const std::size_t close = text.find(quote, i + 3);
      if (close == std::string_view::npos) return {std::nullopt, text.size()};
      std::string_view body = text.substr(i + 3, close - i - 3);
      if (starts_with(body, "\r\n")) {
        body.remove_prefix(2);
      } else if (starts_with(body, "\n")) {
        body.remove_prefix(1);
      }
      return {TomlValue{quote[0] == '"' ? unescape_basic(body) : std::string(body)}, close + 3};
    }
  }
  if (i < text.size() && text[i] == '"') {
    std::size_t j = i + 1;
    while (j < text.size() && text[j] != '"' && text[j] != '\n') j += text[j] == '\\' ? 2 : 1;
    if (j >= text.size() || text[j] != '"') return {std::nullopt, std::min(j, text.size())};
    return {TomlValue{unescape_basic(text.substr(i + 1, j - i - 1))}, j + 1};
  }
  if (i < text.size() && text[i] == '\'') {
    const std::size_t close = text.find('\'', i + 1);
    const std::size_t line = text.find('\n', i);
    if (close == std::string_view::npos || (line != std::string_view::npos && line < close)) {
      return {std::nullopt, line == std::string_view::npos ? text.size() : line};
    }
    return {TomlValue{std::string(text.substr(i + 1, close - i - 1))}, close + 1};
  }
  if (i < text.size() && text[i] == '[') {
    TomlArray items;
    std::size_t j = i + 1;
    for (;;) {
      while (j < text.size() && (text[j] == ' ' || text[j] == '\t' || text[j] == '\n' || text[j] == '\r' ||
                                 text[j] == '\f' || text[j] == '\v' || text[j] == ',')) {
        ++j;
      }
      if (j < text.size() && text[j] == '#') {
        const std::size_t line = text.find('\n', j);
        j = line == std::string_view::npos ? text.size() : line;
        continue;
      }
      if (j < text.size() && text[j] == ']') return {TomlValue{std::move(items)}, j + 1};
      if (j >= text.size()) return {std::nullopt, j};
      Scan item = read_value(text, j);
      if (!item.value) return {std::nullopt, item.end};
      items.push_back(std::move(*item.value));
      j = item.end;
    }
  }
  const std::size_t line = text.find('\n', i);
  std::string_view raw = text.substr(i, line == std::string_view::npos ? std::string_view::npos : line - i);
  if (const std::size_t hash = raw.find('#'); hash != std::string_view::npos) raw = raw.substr(0, hash);
  const std::string value = trim(raw);
  const std::size_t end = i + value.size();
  if (value == "true" || value == "false") return {TomlValue{value == "true"}, end};
  static const RE2 number(R"([+-]?(?:\d[\d_]*)(?:\.\d[\d_]*)?(?:[eE][+-]?\d+)?)");
  if (RE2::FullMatch(value, number)) {
    std::string digits;
    for (char c : value) {
      if (c != '_') digits += c;
    }
    return {TomlValue{std::strtod(digits.c_str(), nullptr)}, end};
  }
  return {std::nullopt, end};
}

/// The "=" that ends a line's key (quoted keys may hold one), or npos.
std::size_t find_key_end(std::string_view line) {
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '=') {
      return i;
    } else if (c == '#') {
      return std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

ModsToml read_mods_toml(std::string_view source) {
  if (starts_with(source, "\xEF\xBB\xBF")) source.remove_prefix(3);
  ModsToml result;
  TomlValues* values = &result.top;
  std::size_t i = 0;
  static const RE2 header(R"(\[(\[?)([^\]]*)\](\]?)\s*(?:#.*)?)");
  while (i < source.size()) {
    const std::size_t line_end = source.find('\n', i);
    const std::size_t next_line = line_end == std::string_view::npos ? source.size() : line_end + 1;
    const std::string_view line =
        source.substr(i, line_end == std::string_view::npos ? std::string_view::npos : line_end - i);
    const std::string trimmed = trim(line);
    if (trimmed.empty() || trimmed[0] == '#') {
      i = next_line;
      continue;
    }
    std::string open;
    std::string name;
    std::string close;
    if (RE2::FullMatch(trimmed, header, &open, &name, &close) && (open == "[") == (close == "]")) {
      const auto key = read_key(name);
      result.tables.push_back({key ? *key : trim(name), open == "[", {}});
      values = &result.tables.back().values;
      i = next_line;
      continue;
    }
    const std::size_t equals = find_key_end(line);
    if (equals == std::string_view::npos) {
      i = next_line;
      continue;
    }
    const auto key = read_key(line.substr(0, equals));
    Scan scan = read_value(source, i + equals + 1);
    if (key) (*values)[*key] = std::move(scan.value);
    const std::size_t after = source.find('\n', scan.end);
    i = after == std::string_view::npos ? source.size() : after + 1;
  }
  return result;
}

const std::string* toml_string(const TomlValues& values, const std::string& key) {
  const auto found = values.find(key);
  if (found == values.end() || !found->second) return nullptr;
  return std::get_if<std::string>(&found->second->data);
}

// ---------------------------------------------------------------------------------------------------------
// Shared helpers

Properties gradle_properties(const std::vector<TextFile>& files) {
  Properties properties;
  for (const TextFile& file : files) {
    if (base::ascii_lower(file.path) != "gradle.properties") continue;
    for (std::string_view raw : split(file.content, '\n')) {
      const std::string line = trim(raw);
      if (line.empty() || line[0] == '#' || line[0] == '!') continue;
      const std::size_t at = line.find_first_of(":=");
      if (at == std::string::npos || at == 0) continue;
      properties[trim(std::string_view(line).substr(0, at))] = trim(std::string_view(line).substr(at + 1));
    }
    break;
  }
  return properties;
}

/// `${name}` filled in from gradle.properties; nothing when a name is unknown.
std::optional<std::string> expand(std::string_view text, const Properties& properties) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find("${", at);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('}', open + 2);
    const std::string_view name =
        close == std::string_view::npos ? std::string_view() : text.substr(open + 2, close - open - 2);
    const bool is_name = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      return base::ascii_is_alnum(c) || c == '_' || c == '.' || c == '-';
    });
    if (!is_name) {
      out += text.substr(at, open + 2 - at);
      at = open + 2;
      continue;
    }
    const auto found = properties.find(std::string(name));
    if (found == properties.end()) return std::nullopt;
    out += text.substr(at, open - at);
    out += found->second;
    at = close + 1;
  }
  out += text.substr(std::min(at, text.size()));
  return out;
}

bool is_build_script(std::string_view path) {
  const std::string lower = base::ascii_lower(path);
  const std::size_t slash = lower.rfind('/');
  const std::string name = slash == std::string::npos ? lower : lower.substr(slash + 1);
  return name == "build.gradle" || name == "build.gradle.kts" || name == "settings.gradle" ||
         name == "settings.gradle.kts";
}

std::optional<json::Value> parse_json(std::string_view text) {
  if (starts_with(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
  try {
    return json::parse(text);
  } catch (const json::ParseError&) {
    return std::nullopt;
  }
}

/// JSON as Gson's lenient reader takes a mixin configuration: comments allowed.
std::optional<json::Value> parse_lenient_json(std::string_view text) {
  if (auto strict = parse_json(text)) return strict;
  std::string out;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      out += c;
      if (c == '\\') {
        if (i + 1 < text.size()) out += text[++i];
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
      out += c;
    } else if (text.substr(i, 2) == "//") {
      while (i < text.size() && text[i] != '\n') ++i;
      out += '\n';
    } else if (text.substr(i, 2) == "/*") {
      const std::size_t end = text.find("*/", i + 2);
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else {
      out += c;
    }
  }
  return parse_json(out);
}

std::string base_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool is_source_file(std::string_view path) {
  return ends_with(path, ".java") || ends_with(path, ".kt") || ends_with(path, ".groovy") || ends_with(path, ".scala");
}

std::string strip_source_extension(std::string name) {
  for (std::string_view extension : {".java", ".kt", ".groovy", ".scala"}) {
    if (ends_with(name, extension)) return name.substr(0, name.size() - extension.size());
  }
  return name;
}

/// The package a source declares ("" for none), comments ahead of it skipped.
std::string package_of(std::string_view content) {
  // Block comments first, then line comments, as the page strips them; an unclosed block comment stays.
  std::string blocks;
  blocks.reserve(content.size());
  for (std::size_t i = 0; i < content.size(); ++i) {
    const std::size_t end = content.substr(i, 2) == "/*" ? content.find("*/", i + 2) : std::string_view::npos;
    if (end != std::string_view::npos) {
      blocks += ' ';
      i = end + 1;
    } else {
      blocks += content[i];
    }
  }
  std::string code;
  code.reserve(blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks.compare(i, 2, "//") == 0) {
      code += ' ';
      while (i + 1 < blocks.size() && blocks[i + 1] != '\n') ++i;
    } else {
      code += blocks[i];
    }
  }
  static const RE2 package_line(R"((?m)^\s*package\s+([A-Za-z_$][\w$]*(?:\s*\.\s*[A-Za-z_$][\w$]*)*)\s*;?)");
  std::string found;
  if (!RE2::PartialMatch(code, package_line, &found)) return "";
  found.erase(
      std::remove_if(found.begin(), found.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }),
      found.end());
  return found;
}

struct SourceIndex {
  std::set<std::string> classes;
  std::unordered_map<std::string, std::vector<std::string>> packages_of;
};

SourceIndex index_sources(const std::vector<TextFile>& files) {
  SourceIndex index;
  static const RE2 declaration(R"(\b(?:class|interface|enum|record|object|trait)\s+([A-Za-z_$][\w$]*))");
  for (const TextFile& file : files) {
    if (!is_source_file(file.path)) continue;
    const std::string pkg = package_of(file.content);
    std::vector<std::string> names{strip_source_extension(base_name(file.path))};
    re2::StringPiece input(file.content.data(), file.content.size());
    std::string name;
    while (RE2::FindAndConsume(&input, declaration, &name)) {
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    for (const std::string& type : names) {
      index.classes.insert(pkg.empty() ? type : pkg + "." + type);
      index.packages_of[type].push_back(pkg);
    }
  }
  return index;
}

// ---------------------------------------------------------------------------------------------------------
// The checks, in the page's order

struct Context {
  const std::vector<TextFile>& files;
  const Properties& properties;
  std::string version;
  Issues& issues;

  void push(bool error, std::string message, std::string file) const {
    issues.push_back({error, std::move(message), std::move(file)});
  }
};

void check_mixin_classes(const TextFile& file, const SourceIndex& sources, const Context& context) {
  const auto config = parse_lenient_json(file.content);
  if (!config || !config->is_object()) return;
  const json::Value* package_value = config->find("package");
  if (!package_value || !package_value->is_string() || contains(package_value->as_string(), "${")) return;
  const std::string pkg = trim(package_value->as_string());
  const json::Value* required = config->find("required");
  const bool error = required && required->is_bool() && required->as_bool();
  const std::string consequence = error ? "o jogo para ao iniciar" : "o mixin é ignorado";
  for (const char* list : {"mixins", "client", "server"}) {
    const json::Value* entries = config->find(list);
    if (!entries || !entries->is_array()) continue;
    for (const json::Value& entry : entries->as_array()) {
      if (!entry.is_string() || trim(entry.as_string()).empty() || contains(entry.as_string(), "${")) continue;
      const std::string name = trim(entry.as_string());
      const std::string qualified = pkg.empty() ? name : pkg + "." + name;
      if (sources.classes.contains(qualified)) continue;
      const std::size_t dot = name.rfind('.');
      const std::string simple = dot == std::string::npos ? name : name.substr(dot + 1);
      const std::string nested = dot == std::string::npos ? "" : name.substr(0, dot);
      std::vector<std::string> elsewhere;
      if (const auto found = sources.packages_of.find(simple); found != sources.packages_of.end()) {
        for (const std::string& other : found->second) {
          if (other != pkg && other != pkg + "." + nested) elsewhere.push_back(other);
        }
      }
      if (!elsewhere.empty()) {
        context.push(error,
                     "A configuração de mixin lista '" + qualified + "', mas a classe " + simple + " está no pacote '" +
                         elsewhere[0] + "': o pacote \"" + pkg + "\" não a contém e " + consequence + ".",
                     file.path);
      } else {
        context.push(error,
                     "A configuração de mixin lista '" + qualified +
                         "', mas o projeto não tem essa classe: " + consequence + ".",
                     file.path);
      }
    }
  }
}

void check_mixins(const std::vector<std::string>& configs, const std::string& metadata_path,
                  std::string_view metadata_name, const Context& context) {
  if (configs.empty()) return;
  std::string scripts;
  for (const TextFile& file : context.files) {
    if (!is_build_script(file.path)) continue;
    if (!scripts.empty()) scripts += '\n';
    scripts += file.content;
  }
  const SourceIndex sources = index_sources(context.files);
  for (const std::string& raw : configs) {
    const auto name = expand(raw, context.properties);
    if (!name || trim(*name).empty()) continue;
    const auto file = std::find_if(context.files.begin(), context.files.end(), [&](const TextFile& entry) {
      return entry.path == *name || ends_with(entry.path, "/" + *name);
    });
    if (file == context.files.end()) {
      if (contains(scripts, *name)) continue;
      context.push(true,
                   std::string(metadata_name) + " lista a configuração de mixin '" + *name +
                       "', mas o projeto não tem esse arquivo: os mixins dela nunca são aplicados.",
                   metadata_path);
      continue;
    }
    check_mixin_classes(*file, sources, context);
  }
}

void check_fabric(const TextFile& file, const json::Value& value, const Context& context) {
  static const std::string kRule =
      " é recusado pelo Fabric Loader: use de 2 a 64 caracteres, começando por letra minúscula, só com a-z, 0-9, "
      "'-' e '_'.";
  if (const json::Value* id = value.find("id"); id && id->is_string()) {
    if (const auto expanded = expand(id->as_string(), context.properties)) {
      if (!fabric_mod_id_valid(*expanded)) {
        context.push(true, "O id '" + *expanded + "' de fabric.mod.json" + kRule, file.path);
      }
    }
  }
  if (const json::Value* provides = value.find("provides"); provides && provides->is_array()) {
    for (const json::Value& entry : provides->as_array()) {
      if (!entry.is_string()) continue;
      const auto expanded = expand(entry.as_string(), context.properties);
      if (expanded && !fabric_mod_id_valid(*expanded)) {
        context.push(true, "O id '" + *expanded + "' em \"provides\" de fabric.mod.json" + kRule, file.path);
      }
    }
  }

  const json::Value* depends = value.find("depends");
  const json::Value* predicate = depends && depends->is_object() ? depends->find("minecraft") : nullptr;
  if (predicate && (predicate->is_string() || predicate->is_array())) {
    std::vector<std::string> alternatives;
    bool readable = true;
    json::Array shown;
    const auto add = [&](const json::Value& entry) {
      const auto expanded = entry.is_string() ? expand(entry.as_string(), context.properties) : std::nullopt;
      if (!expanded) {
        readable = false;
        return;
      }
      alternatives.push_back(*expanded);
      shown.emplace_back(*expanded);
    };
    if (predicate->is_string()) {
      add(*predicate);
    } else {
      for (const json::Value& entry : predicate->as_array()) add(entry);
    }
    if (readable && fabric_predicate_matches(alternatives, context.version) == std::optional<bool>(false)) {
      const std::string text = predicate->is_string() ? json::to_compact(json::Value(alternatives[0]))
                                                      : json::to_compact(json::Value(shown));
      context.push(true,
                   "fabric.mod.json depende de Minecraft " + text + ", mas o projeto é para " + context.version +
                       ": o Fabric Loader recusa o mod ao iniciar.",
                   file.path);
    }
  }

  std::vector<std::string> configs;
  if (const json::Value* mixins = value.find("mixins"); mixins && mixins->is_array()) {
    for (const json::Value& entry : mixins->as_array()) {
      if (entry.is_string()) {
        configs.push_back(entry.as_string());
      } else if (const json::Value* config = entry.find("config"); config && config->is_string()) {
        configs.push_back(config->as_string());
      }
    }
  }
  check_mixins(configs, file.path, "fabric.mod.json", context);
}

struct TomlMetadata {
  const TextFile* file;
  std::string name;
};

std::optional<std::vector<std::string>> check_toml(const TomlMetadata& metadata, bool neoforge,
                                                   const Context& context) {
  const ModsToml toml = read_mods_toml(metadata.file->content);
  const std::string& path = metadata.file->path;
  if (!toml.top.contains("modLoader")) {
    const std::string_view rule = neoforge ? neoforge_mod_loader_rule(context.version) : "required";
    if (rule == "required") {
      context.push(true,
                   metadata.name + " sem 'modLoader' (por exemplo modLoader=\"javafml\"): o loader de " +
                       context.version + " recusa o arquivo ao iniciar.",
                   path);
    } else if (rule == "uncertain") {
      context.push(false,
                   metadata.name + " sem 'modLoader': versões do loader para " + context.version +
                       " podem recusar o arquivo; escreva modLoader=\"javafml\".",
                   path);
    }
  }
  std::vector<const TomlTable*> mods;
  for (const TomlTable& table : toml.tables) {
    if (table.name == "mods") mods.push_back(&table);
  }
  if (mods.empty()) {
    context.push(true, metadata.name + " sem nenhuma tabela [[mods]]: o loader recusa o arquivo ao iniciar.", path);
    return std::nullopt;
  }
  std::vector<std::string> ids;
  bool all_known = true;
  for (const TomlTable* table : mods) {
    const std::string* raw = toml_string(table->values, "modId");
    if (!raw) {
      context.push(true, metadata.name + ": uma tabela [[mods]] sem 'modId': o loader recusa o arquivo ao iniciar.",
                   path);
      all_known = false;
      continue;
    }
    const auto id = expand(*raw, context.properties);
    if (!id) {
      all_known = false;
      continue;
    }
    ids.push_back(*id);
    if (!neoforge_mod_id_valid(*id)) {
      context.push(true,
                   "O modId '" + *id + "' de " + metadata.name +
                       " é recusado pelo loader: use de 2 a 64 caracteres, começando por letra minúscula, só com "
                       "a-z, 0-9 e '_'.",
                   path);
    }
  }

  for (const TomlTable& table : toml.tables) {
    if (!table.array || !starts_with(table.name, "dependencies.")) continue;
    const std::string* mod = toml_string(table.values, "modId");
    if (!mod || *mod != "minecraft") continue;
    if (const std::string* type = toml_string(table.values, "type")) {
      const std::string lower = base::ascii_lower(*type);
      if (lower == "incompatible" || lower == "discouraged") continue;
    }
    const std::string* range = toml_string(table.values, "versionRange");
    const auto expanded = range ? expand(*range, context.properties) : std::nullopt;
    if (!expanded) continue;
    if (maven_range_matches(*expanded, context.version) == std::optional<bool>(false)) {
      context.push(true,
                   metadata.name + " depende de Minecraft \"" + *expanded + "\", mas o projeto é para " +
                       context.version + ": o loader recusa o mod ao iniciar.",
                   path);
    }
  }

  std::vector<std::string> configs;
  for (const TomlTable& table : toml.tables) {
    if (table.name != "mixins") continue;
    if (const std::string* config = toml_string(table.values, "config")) configs.push_back(*config);
  }
  check_mixins(configs, path, metadata.name, context);
  if (!all_known) return std::nullopt;
  return ids;
}

/// The id argument of `@Mod(…)`: the one value, or `value = …` among named ones.
std::optional<std::string> mod_annotation_value(std::string_view arguments) {
  const std::string text = trim(arguments);
  if (text.find('=') == std::string::npos) return text;
  static const RE2 named(R"((?:^|,)\s*value\s*=\s*([^,]+))");
  std::string value;
  if (!RE2::PartialMatch(text, named, &value)) return std::nullopt;
  return trim(value);
}

std::optional<std::string> string_constant(const std::vector<TextFile>& files, const std::string& owner,
                                           const std::string& name, const TextFile& here) {
  const RE2 declaration(R"((?:\bstatic\s+final\s+String|\bfinal\s+static\s+String|\bconst\s+val)\s+)" +
                        RE2::QuoteMeta(name) + R"re(\s*(?::\s*String\s*)?=\s*"([^"\\]*)")re");
  std::vector<const TextFile*> candidates;
  if (owner.empty()) {
    candidates.push_back(&here);
  } else {
    const RE2 owner_type(R"(\b(?:class|interface|object)\s+)" + RE2::QuoteMeta(owner) + R"(\b)");
    for (const TextFile& file : files) {
      if (is_source_file(file.path) && RE2::PartialMatch(file.content, owner_type)) candidates.push_back(&file);
    }
  }
  for (const TextFile* file : candidates) {
    std::string value;
    if (RE2::PartialMatch(file->content, declaration, &value)) return value;
  }
  return std::nullopt;
}

void check_mod_annotations(const std::vector<std::string>& ids, const std::string& metadata_name, bool neoforge,
                           const Context& context) {
  static const RE2 fml_import(R"((?m)\bimport\s+net\.(?:neoforged|minecraftforge)\.fml\.common\.Mod\s*(?:;|$))");
  static const RE2 qualified(R"(@net\.(?:neoforged|minecraftforge)\.fml\.common\.Mod\b)");
  static const RE2 annotation(R"(@(?:net\.(?:neoforged|minecraftforge)\.fml\.common\.)?Mod\s*\(([^)]*)\))");
  static const RE2 literal(R"x("([^"\\]*)")x");
  static const RE2 reference(R"((?:([A-Za-z_$][\w$]*)\s*\.\s*)?([A-Za-z_$][\w$]*))");
  for (const TextFile& file : context.files) {
    if (!ends_with(file.path, ".java") && !ends_with(file.path, ".kt")) continue;
    if (!RE2::PartialMatch(file.content, fml_import) && !RE2::PartialMatch(file.content, qualified)) continue;
    re2::StringPiece input(file.content.data(), file.content.size());
    std::string arguments;
    while (RE2::FindAndConsume(&input, annotation, &arguments)) {
      const auto argument = mod_annotation_value(arguments);
      if (!argument) continue;
      std::optional<std::string> id;
      std::string text;
      std::string owner;
      std::string name;
      if (RE2::FullMatch(*argument, literal, &text)) {
        id = text;
      } else if (RE2::FullMatch(*argument, reference, &owner, &name)) {
        id = string_constant(context.files, owner, name, file);
      }
      if (!id || std::find(ids.begin(), ids.end(), *id) != ids.end()) continue;
      std::string listed;
      for (const std::string& entry : ids) listed += (listed.empty() ? "'" : ", '") + entry + "'";
      context.push(neoforge,
                   "@Mod(\"" + *id + "\") não corresponde a nenhum modId de " + metadata_name + " (" + listed +
                       "): o loader recusa o mod ao iniciar.",
                   file.path);
    }
  }
}

void check_data_folders(const std::vector<records::ModFilePayload>& all, const Context& context) {
  if (compare_version(context.version, {1, 13, 0}) < 0) return;
  const bool singular = uses_singular_data_folders(context.version);
  std::vector<std::string> paths;
  std::set<std::string> known;
  for (const records::ModFilePayload& file : all) {
    std::string path = project_path(file.path);
    if (known.insert(path).second) paths.push_back(std::move(path));
  }
  static const RE2 data_file(R"((?:^|/)(?:resources|generated)/data/([^/]+)/(.+)$)");
  for (const std::string& path : paths) {
    if (in_output_folder(path)) continue;
    std::string ns;
    std::string rest;
    if (!RE2::PartialMatch(path, data_file, &ns, &rest)) continue;
    for (const DataFolderRename& rename : data_folder_renames()) {
      if (rename.plural == "recipes") continue;
      const std::string_view wrong = singular ? rename.plural : rename.singular;
      const std::string_view right = singular ? rename.singular : rename.plural;
      if (!starts_with(rest, std::string(wrong) + "/")) continue;
      const std::string lead = path.substr(0, path.size() - rest.size());
      const std::string twin = lead + std::string(right) + rest.substr(wrong.size());
      if (known.contains(twin)) continue;
      const std::string folder = lead + std::string(wrong);
      context.push(true,
                   "Para Minecraft " + context.version + ", a pasta de dados é '" + std::string(right) + "/', não '" +
                       std::string(wrong) + "/': o jogo não lê " + folder + "/.",
                   path);
    }
  }
}

}  // namespace

const std::vector<DataFolderRename>& data_folder_renames() {
  static const std::vector<DataFolderRename> renames{
      {"advancements", "advancement"}, {"functions", "function"},           {"item_modifiers", "item_modifier"},
      {"loot_tables", "loot_table"},   {"predicates", "predicate"},         {"recipes", "recipe"},
      {"structures", "structure"},     {"tags/blocks", "tags/block"},       {"tags/entity_types", "tags/entity_type"},
      {"tags/fluids", "tags/fluid"},   {"tags/functions", "tags/function"}, {"tags/game_events", "tags/game_event"},
      {"tags/items", "tags/item"},
  };
  return renames;
}

bool uses_singular_data_folders(std::string_view version) { return compare_version(version, {1, 21, 0}) >= 0; }

std::string_view neoforge_metadata_file(std::string_view version) {
  return compare_version(version, {1, 20, 5}) >= 0 ? "neoforge.mods.toml" : "mods.toml";
}

std::string_view neoforge_mod_loader_rule(std::string_view version) {
  if (compare_version(version, {1, 21, 4}) <= 0) return "required";
  return compare_version(version, {1, 21, 9}) >= 0 ? "optional" : "uncertain";
}

namespace {
bool mod_id_valid(std::string_view id, bool dash) {
  if (id.size() < 2 || id.size() > 64 || !base::ascii_is_lower(id[0])) return false;
  return std::all_of(id.begin() + 1, id.end(), [dash](char c) {
    return base::ascii_is_lower(c) || base::ascii_is_digit(c) || c == '_' || (dash && c == '-');
  });
}
}  // namespace

bool fabric_mod_id_valid(std::string_view id) { return mod_id_valid(id, true); }
bool neoforge_mod_id_valid(std::string_view id) { return mod_id_valid(id, false); }

std::optional<std::string> game_start_fault(const std::vector<records::ModFilePayload>& files, std::string_view version,
                                            std::string_view loader_name) {
  // What the game meets at start is what the build packs: a copy in the documentation or a CI folder is none of it.
  const BuildReads reads = read_build(files);
  std::vector<TextFile> texts;
  for (const records::ModFilePayload& file : files) {
    if (projects::travels_as_base64(file.path, file.content)) continue;
    std::string path = project_path(file.path);
    if (in_output_folder(path) || !judged_by_build_checks(reads, path)) continue;
    texts.push_back({std::move(path), file.content});
  }
  const Properties properties = gradle_properties(texts);
  Issues issues;
  const Context context{texts, properties, std::string(version), issues};
  const std::string loader = base::ascii_lower(trim(loader_name));

  if (loader == "fabric") {
    static const RE2 metadata_path(R"((?:^|/)src/[^/]+/resources/fabric\.mod\.json$)");
    const TextFile* chosen = nullptr;
    for (const TextFile& file : texts) {
      if (!RE2::PartialMatch(file.path, metadata_path)) continue;
      if (!chosen || file.path == "src/main/resources/fabric.mod.json") chosen = &file;
      if (file.path == "src/main/resources/fabric.mod.json") break;
    }
    if (chosen) {
      const auto value = parse_json(chosen->content);
      if (value && value->is_object()) check_fabric(*chosen, *value, context);
    }
  } else if (loader == "neoforge" || loader == "forge") {
    static const RE2 toml_path(R"((?:^|/)src/[^/]+/(?:resources|templates)/META-INF/((?:neoforge\.)?mods\.toml)$)");
    std::vector<TomlMetadata> tomls;
    for (const TextFile& file : texts) {
      std::string name;
      if (RE2::PartialMatch(file.path, toml_path, &name)) tomls.push_back({&file, name});
    }
    const bool neoforge = loader == "neoforge";
    std::optional<TomlMetadata> metadata;
    if (neoforge) {
      const std::string_view wanted = neoforge_metadata_file(version);
      const auto own =
          std::find_if(tomls.begin(), tomls.end(), [&](const TomlMetadata& entry) { return entry.name == wanted; });
      if (own != tomls.end()) {
        metadata = *own;
      } else if (!tomls.empty()) {
        context.push(true,
                     "O NeoForge de " + std::string(version) + " lê META-INF/" + std::string(wanted) + "; META-INF/" +
                         tomls[0].name + " não é lido e o mod não carrega.",
                     tomls[0].file->path);
      }
    } else if (!tomls.empty()) {
      metadata = tomls[0];
    }
    if (metadata) {
      if (const auto ids = check_toml(*metadata, neoforge, context)) {
        check_mod_annotations(*ids, metadata->name, neoforge, context);
      }
    }
  }
  check_data_folders(files, context);

  for (const Issue& issue : issues) {
    if (issue.error) return issue.message + " Arquivo: " + issue.file;
  }
  return std::nullopt;
}

}  // namespace velkor::build
