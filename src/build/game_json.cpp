#include "build/game_json.h"

#include <re2/re2.h>

#include <algorithm>
#include <charconv>
#include <optional>

#include "base/ascii.h"

namespace velkor::build {
namespace {

constexpr std::size_t kMaxDepth = 1000;
constexpr std::string_view kWhiteSpace = " \t\n\r";
// Characters that end an unquoted name or value of the lenient reading.
constexpr std::string_view kNotLiteral = "/\\;#={}[]:, \t\f\r\n";

bool is_in(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }
bool is_hex(char c) { return base::ascii_is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

struct Fault {
  std::size_t at;
};

// One reading, iterative so that no nesting can exhaust the stack.
class Reader {
 public:
  Reader(std::string_view text, JsonReadMode mode)
      : text_(text), lenient_(mode == JsonReadMode::kLenient), legacy_(mode == JsonReadMode::kFirstValue) {
    if (text_.starts_with("\xEF\xBB\xBF")) {
      tolerate("bom");
      at_ = 3;
    }
  }

  JsonReading read(bool whole_text) {
    JsonReading reading;
    try {
      document();
      const std::optional<char> rest = space();
      if (rest && whole_text) throw Fault{at_};
      if (rest) tolerate("trailing_content");
      reading.ok = true;
      reading.tolerated = tolerated_;
    } catch (const Fault& fault) {
      reading.fault = fault.at;
    }
    return reading;
  }

 private:
  enum class State { kValue, kName, kElement, kAfter };

  void tolerate(std::string_view what) {
    if (std::find(tolerated_.begin(), tolerated_.end(), what) == tolerated_.end()) tolerated_.push_back(what);
  }

  std::optional<char> peek(std::size_t offset = 0) const {
    if (at_ + offset >= text_.size()) return std::nullopt;
    return text_[at_ + offset];
  }

  // Skips white space and, when lenient, comments; answers the next character.
  std::optional<char> space() {
    for (;;) {
      const std::optional<char> c = peek();
      if (c && is_in(kWhiteSpace, *c)) {
        ++at_;
        continue;
      }
      if (!lenient_ || !c) return c;
      if (*c == '#' || (*c == '/' && peek(1) == '/')) {
        tolerate("comments");
        const std::size_t end = text_.find('\n', at_);
        at_ = end == std::string_view::npos ? text_.size() : end + 1;
        continue;
      }
      if (*c == '/' && peek(1) == '*') {
        const std::size_t end = text_.find("*/", at_ + 2);
        if (end == std::string_view::npos) throw Fault{at_};
        tolerate("comments");
        at_ = end + 2;
        continue;
      }
      return c;
    }
  }

  void document() {
    State state = State::kValue;
    for (;;) {
      switch (state) {
        case State::kValue:
          state = value();
          break;
        case State::kName:
          name();
          state = State::kValue;
          break;
        case State::kElement: {
          const std::optional<char> c = space();
          if (lenient_ && c && (*c == ',' || *c == ';' || *c == ']')) {
            // An element left out reads as null, also one before the closing bracket.
            tolerate("empty_elements");
            state = State::kAfter;
          } else {
            state = State::kValue;
          }
          break;
        }
        case State::kAfter: {
          if (open_.empty()) return;
          const char top = open_.back();
          const std::optional<char> next = space();
          if (next && (*next == ',' || (lenient_ && *next == ';'))) {
            if (*next == ';') tolerate("other_separators");
            ++at_;
            state = top == '{' ? State::kName : State::kElement;
          } else if (next && *next == (top == '{' ? '}' : ']')) {
            ++at_;
            open_.pop_back();
          } else {
            throw Fault{at_};
          }
          break;
        }
      }
    }
  }

  // A value: a scalar read whole, or a container opened (its first name or element comes next).
  State value() {
    if (open_.size() >= kMaxDepth) throw Fault{at_};
    const std::optional<char> c = space();
    if (!c) throw Fault{at_};
    if (*c == '{' || *c == '[') {
      const char close = *c == '{' ? '}' : ']';
      ++at_;
      if (space() == close) {
        ++at_;
        return State::kAfter;
      }
      open_.push_back(*c);
      return *c == '{' ? State::kName : State::kElement;
    }
    if (*c == '"' || (*c == '\'' && lenient_)) {
      string(*c);
    } else {
      literal();
    }
    return State::kAfter;
  }

  void name() {
    const std::optional<char> c = space();
    if (c && (*c == '"' || (*c == '\'' && lenient_))) {
      string(*c);
    } else if (lenient_ && c && !is_in(kNotLiteral, *c)) {
      unquoted();
    } else {
      throw Fault{at_};
    }
    const std::optional<char> separator = space();
    if (separator == ':') {
      ++at_;
    } else if (lenient_ && separator == '=') {
      at_ += peek(1) == '>' ? 2 : 1;
      tolerate("other_separators");
    } else {
      throw Fault{at_};
    }
  }

  void string(char quote) {
    if (quote == '\'') tolerate("single_quotes");
    ++at_;
    for (;;) {
      const std::optional<char> c = peek();
      if (!c) throw Fault{at_};
      if (*c == quote) {
        ++at_;
        return;
      }
      if (static_cast<unsigned char>(*c) < 0x20) {
        if (!lenient_ && !legacy_) throw Fault{at_};
        tolerate("control_characters");
      }
      if (*c != '\\') {
        ++at_;
        continue;
      }
      const std::optional<char> escape = peek(1);
      if (escape && is_in("\"\\/bfnrt", *escape)) {
        at_ += 2;
      } else if (escape == 'u') {
        for (std::size_t i = 2; i < 6; ++i) {
          const std::optional<char> digit = peek(i);
          if (!digit || !is_hex(*digit)) throw Fault{at_ + i};
        }
        at_ += 6;
      } else if ((lenient_ || legacy_) && (escape == '\'' || escape == '\n')) {
        tolerate("escapes");
        at_ += 2;
      } else {
        throw Fault{at_ + 1};
      }
    }
  }

  bool continues_literal(std::size_t position) const {
    return position < text_.size() && !is_in(kNotLiteral, text_[position]);
  }

  // A keyword, a number, or (lenient) an unquoted value.
  void literal() {
    const std::size_t start = at_;
    for (std::string_view word : {"true", "false", "null"}) {
      if (text_.substr(start).starts_with(word) && !continues_literal(start + word.size())) {
        at_ = start + word.size();
        return;
      }
    }
    const std::size_t number_end = number_end_from(start);
    if (number_end > start && !continues_literal(number_end)) {
      at_ = number_end;
      return;
    }
    if (lenient_ && !is_in(kNotLiteral, text_[start])) {
      unquoted();
      return;
    }
    throw Fault{strict_fault_in(start)};
  }

  void unquoted() {
    tolerate("unquoted_text");
    while (at_ < text_.size() && !is_in(kNotLiteral, text_[at_])) ++at_;
  }

  bool digit_at(std::size_t position) const { return position < text_.size() && base::ascii_is_digit(text_[position]); }

  // The end of the number the grammar reads from `start`, or `start` when none stands there.
  std::size_t number_end_from(std::size_t start) const {
    std::size_t at = start;
    if (at < text_.size() && text_[at] == '-') ++at;
    if (!digit_at(at)) return start;
    if (text_[at] == '0') {
      ++at;
    } else {
      while (digit_at(at)) ++at;
    }
    if (at < text_.size() && text_[at] == '.' && digit_at(at + 1)) {
      ++at;
      while (digit_at(at)) ++at;
    }
    if (at < text_.size() && (text_[at] == 'e' || text_[at] == 'E')) {
      std::size_t exponent = at + 1;
      if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
      if (digit_at(exponent)) {
        at = exponent;
        while (digit_at(at)) ++at;
      }
    }
    return at;
  }

  // Where a strict reading of a value starting at `start` first breaks the grammar.
  std::size_t strict_fault_in(std::size_t start) const {
    for (std::string_view word : {"true", "false", "null"}) {
      if (text_[start] != word[0]) continue;
      std::size_t i = 0;
      while (i < word.size() && start + i < text_.size() && text_[start + i] == word[i]) ++i;
      return start + i;
    }
    std::size_t at = start;
    if (text_[at] == '-') ++at;
    if (!digit_at(at)) return at;
    if (text_[at] == '0') {
      ++at;
    } else {
      while (digit_at(at)) ++at;
    }
    if (at < text_.size() && text_[at] == '.') {
      ++at;
      if (!digit_at(at)) return at;
      while (digit_at(at)) ++at;
    }
    if (at < text_.size() && (text_[at] == 'e' || text_[at] == 'E')) {
      ++at;
      if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) ++at;
      if (!digit_at(at)) return at;
    }
    return at;
  }

  std::string_view text_;
  bool lenient_;
  bool legacy_;
  std::size_t at_ = 0;
  std::vector<char> open_;
  std::vector<std::string_view> tolerated_;
};

}  // namespace

bool game_version_at_least(std::string_view version, std::int32_t major, std::int32_t minor, std::int32_t patch) {
  const std::int32_t wanted[] = {major, minor, patch};
  std::size_t pos = 0;
  for (const std::int32_t want : wanted) {
    while (pos < version.size() && !base::ascii_is_digit(version[pos])) ++pos;
    std::size_t end = pos;
    while (end < version.size() && base::ascii_is_digit(version[end])) ++end;
    std::int32_t have = 0;
    if (end > pos) {
      const auto [ptr, error] = std::from_chars(version.data() + pos, version.data() + end, have);
      (void)ptr;
      if (error != std::errc()) have = 0;  // too large for 32 bits counts as 0
    }
    pos = end;
    if (have != want) return have > want;
  }
  return true;
}

JsonReading read_game_json(std::string_view text, JsonReadMode mode) {
  return Reader(text, mode).read(mode != JsonReadMode::kFirstValue);
}

std::string_view game_json_kind(std::string_view path) {
  std::string lower = base::ascii_lower(path);
  std::replace(lower.begin(), lower.end(), '\\', '/');
  static const RE2 editor(R"((?:^|/)\.(?:vscode|idea|devcontainer|fleet|zed)/)");
  static const RE2 lang(R"((?:^|/)assets/[^/]+/lang/[^/]+\.json$)");
  static const RE2 data(R"((?:^|/)data/[^/]+/.+\.json$)");
  static const RE2 assets(R"((?:^|/)assets/[^/]+/.+\.json$)");
  if (RE2::PartialMatch(lower, editor) || lower.ends_with(".code-workspace")) return "editor";
  if (RE2::PartialMatch(lower, lang)) return "lang";
  if (RE2::PartialMatch(lower, data)) return "data";
  if (RE2::PartialMatch(lower, assets)) return "assets";
  if (lower == "fabric.mod.json" || lower.ends_with("/fabric.mod.json")) return "loader";
  return "plain";
}

JsonJudgement judge_game_json(std::string_view text, std::string_view kind, std::string_view version) {
  auto taken = [](JsonReading reading) {
    return JsonJudgement{reading.tolerated.empty() ? JsonVerdict::kRead : JsonVerdict::kTolerated,
                         std::move(reading.tolerated)};
  };
  const JsonJudgement refused{JsonVerdict::kRefused, {}};
  if (JsonReading strict = read_game_json(text, JsonReadMode::kStrict); strict.ok) return taken(std::move(strict));
  if (kind == "data" && game_version_at_least(version, 1, 21, 11)) return refused;
  if (kind != "loader") {
    if (JsonReading lenient = read_game_json(text, JsonReadMode::kLenient); lenient.ok) {
      return taken(std::move(lenient));
    }
    if (kind != "data" && kind != "assets") return refused;
  }
  JsonReading first = read_game_json(text, JsonReadMode::kFirstValue);
  return first.ok ? taken(std::move(first)) : refused;
}

}  // namespace velkor::build
