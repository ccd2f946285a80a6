// Reading records from parsed documents (command payloads): no positions, keys in byte order.

#include <gtest/gtest.h>

#include <utility>

#include "test_support.h"

using namespace velkor::records;
namespace json = velkor::json;

// Members of an object are visited in the byte order of their keys, not as written, and that
// decides which of several faults is reported: `modid` sorts before `name`, so the boolean is
// named although the integer stands first in the document.
TEST(RecordValueReader, FailureTexts) {
  struct Case {
    const char* label;
    std::string (*read)(std::string_view);
    const char* doc;
    const char* expected;
  };
  const Case cases[] = {
      {"members in key order", &value_failure<GeneratedModPayload>,
       R"({"name":5,"modid":true,"description":"d","files":[]})", "invalid type: boolean `true`, expected a string"},
      {"bad value before missing key", &value_failure<DesktopStateStoreWritePayload>, R"({"key":5})",
       "invalid type: integer `5`, expected a string"},
      {"missing in declaration order", &value_failure<DesktopProjectSnapshotReadPayload>, R"({"zzz":1})",
       "missing field `path`"},
      {"short array", &value_failure<ModFilePayload>, R"(["p"])",
       "invalid length 1, expected struct ModFilePayload with 2 elements"},
      {"long array", &value_failure<ModFilePayload>, R"(["p","c","x"])",
       "invalid length 3, expected fewer elements in array"},
      {"long array with a bad value", &value_failure<ModFilePayload>, R"(["p",1,"x"])",
       "invalid type: integer `1`, expected a string"},
      {"empty array", &value_failure<DesktopProjectOpenPayload>, "[]",
       "invalid length 0, expected struct DesktopProjectOpenPayload with 1 element"},
      {"string for open", &value_failure<DesktopProjectOpenPayload>, R"("C:\\Users\\x")",
       R"(invalid type: string "C:\\Users\\x", expected struct DesktopProjectOpenPayload)"},
      {"string for reveal", &value_failure<DesktopRevealPathPayload>, R"("x")",
       R"(invalid type: string "x", expected struct DesktopRevealPathPayload)"},
      {"control in found string", &value_failure<DesktopRevealPathPayload>, R"("a\u0001\n\t\u0000")",
       R"(invalid type: string "a\u{1}\n\t\0", expected struct DesktopRevealPathPayload)"},
      {"build payload of three", &value_failure<BuildJarPayload>,
       R"([{"name":"n","modid":"m","description":"d","files":[]},"1.21","Fabric"])",
       "invalid length 3, expected struct BuildJarPayload with 4 elements"},
      {"mod of wrong type", &value_failure<BuildJarPayload>, R"({"mod":true,"version":"v","loader":"l"})",
       "invalid type: boolean `true`, expected struct GeneratedModPayload"},
      {"fraction for i64", &value_failure<DesktopProjectSavePayload>, R"({"lastSyncedAt":1.0})",
       "invalid type: floating point `1.0`, expected i64"},
      {"above i64", &value_failure<DesktopProjectSavePayload>, R"({"lastSyncedAt":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"null payload", &value_failure<DesktopProjectOpenPayload>, "null",
       "invalid type: null, expected struct DesktopProjectOpenPayload"},
      {"object for list", &value_failure<GeneratedModPayload>, R"({"files":{}})",
       "invalid type: map, expected a sequence"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.read(c.doc), c.expected) << c.label;
}

// The unknown `timestamp` is skipped on both levels, and the two record forms may be mixed: the
// file is an array inside a mod written as an object.
TEST(RecordValueReader, ReadsPayloads) {
  const auto save = desktop_project_save_payload_from_value(json::parse(
      R"({"timestamp":1,"mod":{"timestamp":2,"name":"n","modid":"m","description":"d","files":[["a","b"]]},)"
      R"("path":"/p","version":"1.21","loader":"Fabric","lastSyncedAt":null,"prompt":"","remoteProjectId":"r"})"));
  EXPECT_EQ(save.path, "/p");
  // Null leaves an optional without a value, whereas the empty prompt below is a value that is
  // present.
  EXPECT_FALSE(save.lastSyncedAt.has_value());
  EXPECT_EQ(save.prompt, std::optional<std::string>(""));
  EXPECT_EQ(save.remoteProjectId, std::optional<std::string>("r"));
  EXPECT_EQ(save.mod.files, (std::vector<ModFilePayload>{{"a", "b"}}));

  // Both fields are optional, so an empty object equals a default record. In the array form below,
  // null merely holds the first place.
  EXPECT_EQ(from_json_value<DesktopRuntimeConfigSetPayload>(json::parse("{}")), DesktopRuntimeConfigSetPayload{});
  EXPECT_EQ(from_json_value<DesktopRuntimeConfigSetPayload>(json::parse("[null,\"x\"]")).apiBaseUrlOverride,
            std::optional<std::string>("x"));
  // The last of repeated keys wins, and only it is looked at.
  EXPECT_EQ(desktop_project_open_payload_from_value(json::parse(R"({"path":5,"path":"b"})")).path, "b");
  // The reader also takes types that are not records, here a bare optional and a bare string.
  EXPECT_EQ(from_json_value<std::optional<std::string>>(json::Value()), std::nullopt);
  EXPECT_EQ(value_failure<std::string>("5"), "invalid type: integer `5`, expected a string");
}

// A document passed as an rvalue gives its strings away; a const one has to be copied. The text of
// 100000 characters is far too long to be stored inside the string object, so its buffer address
// survives a move and tells the two apart.
TEST(RecordValueReader, MovesTextsOutOfAnOwnedDocument) {
  const std::string content(100000, 'x');
  const std::string doc = R"({"path":"/p","version":"1.21","loader":"Fabric","prompt":"long prompt of a save",)"
                          R"("mod":{"name":"n","modid":"m","description":"d","files":[{"path":"a.txt","content":")" +
                          content + R"("},["b.txt","b"]]},"path":"/q"})";
  json::Value owned = json::parse(doc);
  // Member 4 is `mod`, its member 3 is `files`, and member 1 of the first file is `content`. The
  // address has to be taken while `owned` still holds the text.
  const char* held =
      owned.as_object()[4].second.as_object()[3].second.as_array()[0].as_object()[1].second.as_string().data();
  // as_const selects the copying read. It must come before the move, which takes texts out of
  // `owned`.
  const auto copied = from_json_value<DesktopProjectSavePayload>(std::as_const(owned));
  const auto moved = from_json_value<DesktopProjectSavePayload>(std::move(owned));
  EXPECT_EQ(moved, copied);
  EXPECT_EQ(moved.path, "/q");
  // ASSERT, because the checks below index into the files.
  ASSERT_EQ(moved.mod.files.size(), 2u);
  // The large text is the document's own buffer, handed over rather than copied.
  EXPECT_EQ(moved.mod.files[0].content.data(), held);
  EXPECT_NE(copied.mod.files[0].content.data(), held);
  // A const document read afterwards on the same thread is copied again.
  const json::Value kept = json::parse(R"({"path":"/r"})");
  EXPECT_EQ(from_json_value<DesktopProjectOpenPayload>(kept).path, "/r");
  // The text is still in place, so the moving read above has not changed how a const document is
  // treated.
  EXPECT_EQ(kept.find("path")->as_string(), "/r");
}

// An object keeps its members as written, repeats included, while `find` returns the last of a
// name. Hence three members, 0 from `find`, and the list only reachable by index.
TEST(DocumentValue, ParsesAndWrites) {
  const json::Value v = json::parse(R"( {"b":[1,-2,3.5,true,null,"x",18446744073709551615],"a":{},"b":0} )");
  ASSERT_TRUE(v.is_object());
  EXPECT_EQ(v.as_object().size(), 3u);
  EXPECT_EQ(v.find("b")->as_int(), 0);  // the last one
  const json::Array& first = v.as_object()[0].second.as_array();
  // The kind follows the size of the number: what fits i64 is Int, and 18446744073709551615, the
  // u64 maximum, needs UInt.
  EXPECT_EQ(first[0].kind(), json::Kind::Int);
  EXPECT_EQ(first[1].as_int(), -2);
  EXPECT_EQ(first[2].as_double(), 3.5);
  EXPECT_EQ(first[6].kind(), json::Kind::UInt);
  EXPECT_EQ(first[6].as_uint(), UINT64_MAX);
  // An absent key gives a null pointer, so a caller must check before using the result.
  EXPECT_EQ(v.find("zz"), nullptr);
  // Writing keeps the order and the repeated key; only the white space is lost.
  EXPECT_EQ(json::to_compact(v), R"({"b":[1,-2,3.5,true,null,"x",18446744073709551615],"a":{},"b":0})");
  EXPECT_EQ(json::to_pretty(json::parse(R"({"a":[],"b":{"c":[1]}})")),
            "{\n  \"a\": [],\n  \"b\": {\n    \"c\": [\n      1\n    ]\n  }\n}");
  // Asking for the wrong kind throws instead of converting.
  EXPECT_THROW((void)v.as_array(), velkor::base::Failure);
  EXPECT_THROW((void)json::parse("[1] 2"), json::ParseError);
  // 127 levels are the most that parse. With 128, the position is that of the bracket that goes
  // too deep.
  EXPECT_EQ(json::parse(std::string(127, '[') + std::string(127, ']')).kind(), json::Kind::Array);
  try {
    (void)json::parse(std::string(128, '[') + std::string(128, ']'));
    FAIL() << "128 levels must fail";
  } catch (const json::ParseError& e) {
    EXPECT_STREQ(e.what(), "recursion limit exceeded at line 1 column 128");
    // Line and column can also be read as numbers, apart from the message.
    EXPECT_EQ(e.line(), 1u);
    EXPECT_EQ(e.column(), 128u);
  }
}
