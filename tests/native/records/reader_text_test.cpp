// Reading records from JSON text: failure texts with their positions.

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

using namespace velkor::records;

namespace {

// One row of a table. `read` tries to read `text` and gives back either the failure text or "ok",
// and that string must equal `expected` in full, position included.
struct Case {
  const char* label;
  // A plain function pointer lets rows for different record types share one table; the template
  // argument of text_failure picks the record.
  std::string (*read)(std::string_view);
  std::string text;
  std::string expected;
};

constexpr auto MF = &text_failure<ModFilePayload>;
constexpr auto GMP = &text_failure<GeneratedModPayload>;
constexpr auto PENDING = &text_failure<DesktopUpdaterPendingStatusFile>;
constexpr auto OPEN = &text_failure<DesktopProjectOpenPayload>;

// The text stops right after the colon of `scheduledAt` and is 46 bytes long, so a number appended
// to it starts at column 47. A change in its length shifts the columns expected in the Numbers
// test.
const std::string kPendingPrefix = R"({"targetVersion":"v","mode":"m","scheduledAt":)";

// EXPECT rather than ASSERT: a mismatch is reported with its label and text, and the remaining
// rows still run.
void run(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(c.read(c.text), c.expected) << c.label << ": " << c.text;
  }
}

}  // namespace

// Columns count bytes from 1. A wrong byte is reported at its own column: in `{"path" "a"}` the
// quote standing where a colon belongs is byte 9. When the text ends too early, the column is the
// number of bytes already read on that line, so empty text gives column 0 and a lone `{` gives
// column 1.
TEST(RecordTextReader, SyntaxFaults) {
  run({
      {"bom", MF, "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"empty", MF, "", "EOF while parsing a value at line 1 column 0"},
      {"only spaces", MF, "  \n ", "EOF while parsing a value at line 2 column 1"},
      {"open object", MF, "{", "EOF while parsing an object at line 1 column 1"},
      {"open list", MF, "[", "EOF while parsing a list at line 1 column 1"},
      {"open string", MF, R"({"path":"abc)", "EOF while parsing a string at line 1 column 12"},
      {"after colon", MF, R"({"path":)", "EOF while parsing a value at line 1 column 8"},
      {"after key", MF, R"({"path")", "EOF while parsing an object at line 1 column 7"},
      {"after member", MF, R"({"path":"a")", "EOF while parsing an object at line 1 column 11"},
      {"after comma", MF, R"({"path":"a",)", "EOF while parsing a value at line 1 column 12"},
      {"trailing comma object", MF, R"({"path":"a",})", "trailing comma at line 1 column 13"},
      {"missing colon", MF, R"({"path" "a"})", "expected `:` at line 1 column 9"},
      {"key not string", MF, R"({1:2})", "key must be a string at line 1 column 2"},
      {"key not string after comma", MF, R"({"path":"a",1:2})", "key must be a string at line 1 column 13"},
      {"missing comma", MF, R"({"path":"a" "content":"b"})", "expected `,` or `}` at line 1 column 13"},
      {"trailing comma in list", GMP,
       R"({"name":"n","modid":"m","description":"d","files":[{"path":"a","content":"b"},]})",
       "trailing comma at line 1 column 79"},
      {"list without comma", GMP, R"({"files":[{"path":"a","content":"b"} {}]})",
       "expected `,` or `]` at line 1 column 38"},
      {"misspelt null", MF, R"({"path":nul})", "expected ident at line 1 column 12"},
      {"cut literal", MF, R"({"path":tru)", "EOF while parsing a value at line 1 column 11"},
      {"no value", MF, R"({"path":})", "expected value at line 1 column 9"},
      {"comment", MF, R"({/*x*/})", "key must be a string at line 1 column 2"},
      {"single quotes", MF, R"({'path':1})", "key must be a string at line 1 column 2"},
      {"trailing x", MF, R"({"path":"a","content":"b"} x)", "trailing characters at line 1 column 28"},
      {"second line", MF, "{\"path\":\"a\",\n\"content\":\"b\"}\n}", "trailing characters at line 3 column 1"},
  });
}

TEST(RecordTextReader, StringFaults) {
  run({
      {"unknown escape", MF, R"({"path":"\x"})", "invalid escape at line 1 column 11"},
      {"bad hex digit", MF, R"({"path":"\u00g0"})", "invalid escape at line 1 column 14"},
      {"short hex at end", MF, R"({"path":"\u00)", "EOF while parsing a string at line 1 column 13"},
      {"high surrogate alone", MF, R"({"path":"\uD800"})", "unexpected end of hex escape at line 1 column 16"},
      {"high surrogate then non-escape", MF, R"({"path":"\uD800x"})",
       "unexpected end of hex escape at line 1 column 16"},
      {"high surrogate then other escape", MF, R"({"path":"\uD800\n"})",
       "unexpected end of hex escape at line 1 column 17"},
      {"high then non-low", MF, R"({"path":"\uD800\u0041"})",
       "lone leading surrogate in hex escape at line 1 column 21"},
      {"low surrogate first", MF, R"({"path":"\uDC00"})", "lone leading surrogate in hex escape at line 1 column 15"},
      {"raw control", MF, "{\"path\":\"a\x01\"}",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 11"},
      {"raw line feed", MF, "{\"path\":\"a\nb\"}",
       "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"invalid utf-8", MF, "{\"path\":\"a\xFF\",\"content\":\"\"}", "invalid unicode code point at line 1 column 12"},
      {"overlong utf-8", MF, "{\"path\":\"\xC0\xAF\",\"content\":\"\"}",
       "invalid unicode code point at line 1 column 12"},
      {"encoded surrogate", MF, "{\"path\":\"\xED\xA0\x80\",\"content\":\"\"}",
       "invalid unicode code point at line 1 column 13"},
  });
}

TEST(RecordTextReader, StringsDecode) {
  const auto f =
      from_json_text<ModFilePayload>(R"({"pa\u0074h":"\uD83D\uDE00 \u00e9 \"\\\/\b\f\n\r\t","content":"é€😀"})");
  // The surrogate pair D83D DE00 combines into the single code point U+1F600, stored as the four
  // bytes F0 9F 98 80.
  EXPECT_EQ(f.path, "\xF0\x9F\x98\x80 \xC3\xA9 \"\\/\b\f\n\r\t");
  // Characters that are already UTF-8 pass through unchanged, whether they take two, three or four
  // bytes.
  EXPECT_EQ(f.content, "é€😀");
}

// Grammar faults name the offending byte: in `01` the digit after the zero is column 48. Type and
// range faults come once the number has been read and name its last byte: `1e400` fills columns 47
// to 51 and fails at 51.
TEST(RecordTextReader, Numbers) {
  const std::string p = kPendingPrefix;
  // A fraction or an exponent makes a number floating point, so `1.0` and `1e2` are refused for an
  // i64 although their values are whole. An integer that fits u64 but not i64 is quoted exactly;
  // one beyond u64 or below the i64 minimum has become a double and shows up rounded, as `1e+20`.
  // Underflow is no fault by itself: `1e-400` turns into 0.0, which then has the wrong type. Under
  // an unknown key the range is not checked, so `1e400` passes there.
  run({
      {"leading zero", PENDING, p + "01}", "invalid number at line 1 column 48"},
      {"dot without digits", PENDING, p + "1.}", "invalid number at line 1 column 49"},
      {"minus letter", PENDING, p + "-x}", "invalid number at line 1 column 48"},
      {"minus at end", PENDING, p + "-", "EOF while parsing a value at line 1 column 47"},
      {"exponent without digits", PENDING, p + "1ex}", "invalid number at line 1 column 49"},
      {"plus sign", PENDING, p + "+1}", "expected value at line 1 column 47"},
      {"overflow", PENDING, p + "1e400}", "number out of range at line 1 column 51"},
      {"underflow", PENDING, p + "1e-400}", "invalid type: floating point `0.0`, expected i64 at line 1 column 52"},
      {"above i64", PENDING, p + "9223372036854775808}",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 65"},
      {"below i64", PENDING, p + "-9223372036854775809}",
       "invalid type: floating point `-9.223372036854776e+18`, expected i64 at line 1 column 66"},
      {"beyond u64", PENDING, p + "99999999999999999999}",
       "invalid type: floating point `1e+20`, expected i64 at line 1 column 66"},
      {"fraction", PENDING, p + "1.0}", "invalid type: floating point `1.0`, expected i64 at line 1 column 49"},
      {"exponent", PENDING, p + "1e2}", "invalid type: floating point `100.0`, expected i64 at line 1 column 49"},
      {"string", PENDING, p + "\"5\"}", "invalid type: string \"5\", expected i64 at line 1 column 49"},
      {"null required", PENDING, p + "null}", "invalid type: null, expected i64 at line 1 column 50"},
      {"bool", PENDING, p + "true}", "invalid type: boolean `true`, expected i64 at line 1 column 50"},
      {"unknown key overflow is only grammar", PENDING, R"({"x":1e400,"targetVersion":"v","mode":"m","scheduledAt":1})",
       "ok"},
  });
  struct Good {
    const char* literal;
    std::int64_t value;
  };
  // Both ends of the i64 range must arrive exactly, which a detour through a double would prevent:
  // 9223372036854775807 has no exact double. `-0` counts as an integer and gives 0.
  for (const Good& g : {Good{"9223372036854775807", INT64_MAX}, Good{"-9223372036854775808", INT64_MIN}, Good{"-5", -5},
                        Good{"-0", 0}, Good{"0", 0}}) {
    EXPECT_EQ(from_json_text<DesktopUpdaterPendingStatusFile>(p + g.literal + "}").scheduledAt, g.value) << g.literal;
  }
}

// At most 127 arrays and objects may be open at once, and the record's own brace is the first of
// them.
TEST(RecordTextReader, NestingLimitAlsoCoversSkippedValues) {
  auto with_unknown = [](int arrays) {
    return R"({"x":)" + std::string(static_cast<std::size_t>(arrays), '[') +
           std::string(static_cast<std::size_t>(arrays), ']') + R"(,"path":"a","content":"b"})";
  };
  // One object and 126 arrays make exactly 127 levels. The required fields come after the skipped
  // value, so "ok" also shows that reading resumes at the right place.
  EXPECT_EQ(text_failure<ModFilePayload>(with_unknown(126)), "ok");
  // `{"x":` takes five bytes, so the 127th bracket, the one that goes too deep, is byte 132.
  EXPECT_EQ(text_failure<ModFilePayload>(with_unknown(127)), "recursion limit exceeded at line 1 column 132");
  // Hostile depth fails cleanly instead of exhausting the stack.
  EXPECT_EQ(text_failure<ModFilePayload>(R"({"x":)" + std::string(1000000, '[')),
            "recursion limit exceeded at line 1 column 132");
  // Bare braces do not get as far as the limit: a key must follow `{`, so the second appended
  // brace, column 7, is already a syntax fault.
  EXPECT_EQ(text_failure<ModFilePayload>(R"({"x":)" + std::string(1000000, '{')),
            "key must be a string at line 1 column 7");
  // Objects nest only with a key between them. Each round adds the five bytes `{"a":` and one
  // level; the 127th goes too deep, and its brace is byte 5 + 126 * 5 + 1 = 636.
  std::string objects = R"({"x":)";
  for (int i = 0; i < 200000; ++i) objects += R"({"a":)";
  EXPECT_EQ(text_failure<ModFilePayload>(objects), "recursion limit exceeded at line 1 column 636");
}

// A known key that comes again is refused once the key itself is read, before its value: column 18
// is its closing quote. Names are compared after decoding, so an escaped spelling is the same
// field. Unknown keys may repeat.
TEST(RecordTextReader, KeysFieldsAndTypes) {
  // A missing field is noticed at the closing brace, whose position is given, and the first absent
  // one in declaration order is named. A wrong string, number or null is reported at its last
  // byte, but a wrong list or object before its bracket is consumed: in `{"path":[]}` the bracket
  // is byte 9 and the fault says 8.
  run({
      {"duplicate even when equal", MF, R"({"path":"a","path":"a","content":""})",
       "duplicate field `path` at line 1 column 18"},
      {"duplicate escaped spelling", MF, R"({"path":"a","pa\u0074h":"a","content":""})",
       "duplicate field `path` at line 1 column 23"},
      {"unknown key twice", MF, R"({"x":1,"x":[{"y":null}],"path":"a","content":"b"})", "ok"},
      {"case matters", MF, R"({"Path":"a","content":"b"})", "missing field `path` at line 1 column 26"},
      {"first missing in declaration order", GMP, R"({"name":"n","description":"d"})",
       "missing field `modid` at line 1 column 30"},
      {"files missing", GMP, R"({"name":"n","modid":"m","description":"d"})",
       "missing field `files` at line 1 column 42"},
      {"first bad value in document order", GMP, R"({"name":5,"modid":true})",
       "invalid type: integer `5`, expected a string at line 1 column 9"},
      {"null for required string", MF, R"({"path":null})", "invalid type: null, expected a string at line 1 column 12"},
      {"list for string", MF, R"({"path":[]})", "invalid type: sequence, expected a string at line 1 column 8"},
      {"object for string", MF, R"({"path":{}})", "invalid type: map, expected a string at line 1 column 8"},
      {"float for string", MF, R"({"path":1.5})",
       "invalid type: floating point `1.5`, expected a string at line 1 column 11"},
      {"string for record", MF, R"("x")",
       "invalid type: string \"x\", expected struct ModFilePayload at line 1 column 3"},
      {"number for record", MF, "12", "invalid type: integer `12`, expected struct ModFilePayload at line 1 column 2"},
      {"string for list", GMP, R"({"files":"x"})",
       "invalid type: string \"x\", expected a sequence at line 1 column 12"},
      {"bad list element", GMP, R"({"files":[{"path":"a","content":"b"},7]})",
       "invalid type: integer `7`, expected struct ModFilePayload at line 1 column 38"},
      {"session userJson as object", &text_failure<DesktopSecureSessionState>,
       R"({"accessToken":"a","refreshToken":"r","userJson":{"id":1}})",
       "invalid type: map, expected a string at line 1 column 49"},
      {"pretty file missing a key", MF, "{\n  \"path\": \"a\"\n}", "missing field `content` at line 3 column 1"},
      {"trailing line feed", MF, "{\"path\":\"a\",\"content\":\"b\"}\n", "ok"},
      {"white space around", MF, " \t\r\n{\"path\":\"a\",\"content\":\"b\"} \t\r\n", "ok"},
  });
}

// A record may also be written as an array that holds its fields by position.
TEST(RecordTextReader, ArrayForm) {
  EXPECT_EQ(from_json_text<ModFilePayload>(R"(["p","c"])"), (ModFilePayload{"p", "c"}));
  // An optional field still needs its place, filled with null. Surplus values are not read: once
  // both fields are filled only `]` may follow, so in `["p","c","x"]` the quote at column 10 is a
  // trailing character. A comma with the closing bracket right behind it gets a text of its own.
  run({
      {"too short", MF, R"(["p"])",
       "invalid length 1, expected struct ModFilePayload with 2 elements at line 1 column 5"},
      {"empty", OPEN, "[]",
       "invalid length 0, expected struct DesktopProjectOpenPayload with 1 element at line 1 column 2"},
      {"too long", MF, R"(["p","c","x"])", "trailing characters at line 1 column 10"},
      {"trailing comma", MF, R"(["p","c",])", "trailing comma at line 1 column 10"},
      {"unclosed", MF, R"(["p","c")", "EOF while parsing a list at line 1 column 8"},
      {"missing comma", MF, R"(["p" "c"])", "expected `,` or `]` at line 1 column 6"},
      {"wrong element type", MF, R"(["p",1])", "invalid type: integer `1`, expected a string at line 1 column 6"},
      {"optional position needs null", &text_failure<RuntimeConfigOverrides>, R"(["stable"])",
       "invalid length 1, expected struct RuntimeConfigOverrides with 2 elements at line 1 column 10"},
      {"optional nulls", &text_failure<RuntimeConfigOverrides>, "[null,null]", "ok"},
  });
}

namespace {

// A manifest in array form with its first `count` values.
std::string manifest_array(int count, const std::string& managed = "[]") {
  // Index 15 is managedFiles and index 16 the mod. `count` indexes this array, so it must lie
  // between 0 and 17.
  const std::string values[] = {R"("id")",
                                R"("n")",
                                R"("m")",
                                R"("d")",
                                R"("1.21")",
                                R"("Fabric")",
                                "null",
                                R"("/p")",
                                "null",
                                "1",
                                "2",
                                "3",
                                "null",
                                "null",
                                R"("linked")",
                                managed,
                                R"({"name":"n","modid":"m","description":"d","files":[]})"};
  std::string s = "[";
  // The comma goes before each value but the first, so a count of 0 still gives the valid array
  // `[]`.
  for (int i = 0; i < count; ++i) s += (i ? "," : "") + values[i];
  return s + "]";
}

}  // namespace

// managedFiles may be left out and is then empty, yet null is refused: the default stands in for
// absence only.
TEST(RecordTextReader, DefaultedManagedFiles) {
  constexpr auto MAN = &text_failure<DesktopLocalProjectManifest>;
  // The closing brace is left off so that each check can add a member or just close the object.
  const std::string base =
      R"({"id":"i","name":"n","modid":"m","description":"d","version":"v","loader":"l","projectPath":"/p",)"
      R"("createdAt":1,"lastOpenedAt":2,"lastSavedAt":3,"mod":{"name":"n","modid":"m","description":"d","files":[]})";
  EXPECT_TRUE(from_json_text<DesktopLocalProjectManifest>(base + "}").managedFiles.empty());
  EXPECT_EQ(from_json_text<DesktopLocalProjectManifest>(base + R"(,"managedFiles":["a","b"]})").managedFiles,
            (std::vector<std::string>{"a", "b"}));
  // `,"managedFiles":` is 16 bytes and `null` four more, hence 20. In the next check `[1` adds
  // two, hence 18.
  EXPECT_EQ(MAN(base + R"(,"managedFiles":null})"),
            "invalid type: null, expected a sequence at line 1 column " + std::to_string(base.size() + 20));
  EXPECT_EQ(MAN(base + R"(,"managedFiles":[1]})"),
            "invalid type: integer `1`, expected a string at line 1 column " + std::to_string(base.size() + 18));

  EXPECT_EQ(MAN(manifest_array(17)), "ok");
  // Both short arrays report length 16. With 15 values the absent managedFiles takes its default,
  // and reading fails only at the mod, index 16; with 16 values the mod is again what is missing.
  const std::string short_text =
      "invalid length 16, expected struct DesktopLocalProjectManifest with 17 elements at line 1 column ";
  EXPECT_EQ(MAN(manifest_array(15)), short_text + std::to_string(manifest_array(15).size()));
  EXPECT_EQ(MAN(manifest_array(16)), short_text + std::to_string(manifest_array(16).size()));
  // The first 43 characters are the message up to its position, which is left unchecked here.
  EXPECT_EQ(MAN(manifest_array(16, "null")).substr(0, 43), "invalid type: null, expected a sequence at ");
}

// The outermost value is a list instead of a record. Keys without a field, such as `x`, `os` and
// `size`, are skipped at each depth.
TEST(RecordTextReader, AdoptiumAnswer) {
  using Assets = std::vector<AdoptiumAsset>;
  EXPECT_TRUE(from_json_text<Assets>("[]").empty());
  EXPECT_NE(text_failure<Assets>("{}"), "ok");
  const auto assets = from_json_text<Assets>(
      R"([{"x":1,"binary":{"os":"windows","package":{"link":"https://h/a.zip","size":3,"checksum":"ab"}}}])");
  ASSERT_EQ(assets.size(), 1u);
  EXPECT_EQ(assets[0].binary.package.link, "https://h/a.zip");
  EXPECT_EQ(assets[0].binary.package.checksum, "ab");
  // The fault lies in the second asset: the first one, with its bracket and comma, takes 52 bytes,
  // and the brace closing the second package is byte 85.
  EXPECT_EQ(text_failure<Assets>(R"([{"binary":{"package":{"link":"a","checksum":"b"}}},)"
                                 R"({"binary":{"package":{"link":"a"}}}])"),
            "missing field `checksum` at line 1 column 85");
  EXPECT_EQ(read_adoptium_asset_package_json(R"(["l","c"])"), (AdoptiumAssetPackage{"l", "c"}));
  // A try block instead of EXPECT_THROW, because the message is compared too; FAIL covers the case
  // that nothing is thrown.
  try {
    (void)read_adoptium_asset_binary_json("[]");
    FAIL() << "an empty array must not read";
  } catch (const velkor::base::Failure& f) {
    EXPECT_STREQ(f.what(), "invalid length 0, expected struct AdoptiumAssetBinary with 1 element at line 1 column 2");
  }
}

// This type is a map from string to string, so the rules for record fields do not hold: key names
// are free, and a repeated key overwrites the earlier value instead of being refused.
TEST(RecordTextReader, JavaSelectionMap) {
  using Sel = DesktopJavaSelectionFile;
  const Sel sel = from_json_text<Sel>(R"({"selected_path":"a","other":"x","selected_path":"C:\\j\\java.exe"})");
  EXPECT_EQ(sel.at("selected_path"), "C:\\j\\java.exe");
  // These checks ask only that reading fails, not with which text: a value that is no string, an
  // array in place of the object, and text after the end.
  EXPECT_NE(text_failure<Sel>(R"({"selected_path":1})"), "ok");
  EXPECT_NE(text_failure<Sel>(R"(["a"])"), "ok");
  EXPECT_NE(text_failure<Sel>(R"({"selected_path":"a"}x)"), "ok");
}
