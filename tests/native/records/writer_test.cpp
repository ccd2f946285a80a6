// Writing: exact bytes of numbers, strings, layouts and free-form objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "test_support.h"

using namespace velkor::records;
namespace json = velkor::json;

namespace velkor::records {
// Declared out of byte order on purpose: free-form objects are written sorted anyway.
struct UnsortedFreeForm {
  std::int64_t zeta = 1;
  std::string alpha = "a";
  std::string Beta = "B";
};
// The fields are listed as zeta, alpha, Beta but come out as Beta, alpha, zeta: the order is by
// byte, and B (0x42) comes before a (0x61).
VELKOR_FREE_FORM(UnsortedFreeForm, VELKOR_FIELD(zeta), VELKOR_FIELD(alpha), VELKOR_FIELD(Beta))
// Keys left out when empty, first and last, around one always written.
struct LeftOutWhenEmpty {
  std::optional<std::string> first;
  std::optional<std::int64_t> kept;
  std::optional<std::string> last;
};
// A comma may depend on what has already been written but not on a field's position: with first
// empty, kept opens the object and must have no comma before it.
VELKOR_RECORD(LeftOutWhenEmpty, VELKOR_OMITTED_FIELD(first), VELKOR_FIELD(kept), VELKOR_OMITTED_FIELD(last))
struct OnlyLeftOut {
  std::optional<std::string> only;
};
// With its one field empty this record writes no key at all, which tests that an object opened
// without members closes as {} in both layouts.
VELKOR_RECORD(OnlyLeftOut, VELKOR_OMITTED_FIELD(only))
}  // namespace velkor::records

TEST(RecordWriter, Doubles) {
  struct Case {
    double value;
    const char* text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The rows sit on both sides of each switch in notation: 0.00001 is written out but 0.000001
  // becomes 1e-6, and 1e15 is written out with .0 while 1e16 becomes 1e+16. Whole values keep .0,
  // so they still look like doubles, and negative zero keeps its sign. 0.1 + 0.2 needs 17 digits
  // to read back as the same double. NaN and the infinities have no JSON number, so they become
  // null.
  const Case cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {100.0, "100.0"},
      {1.5, "1.5"},
      {0.00002, "0.00002"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1.5e-7, "1.5e-7"},
      {0.1 + 0.2, "0.30000000000000004"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {-2.5e20, "-2.5e+20"},
      {123456.789, "123456.789"},
      {std::nan(""), "null"},
      {inf, "null"},
      {-inf, "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_compact_json(c.value), c.text) << c.text;
  std::string out;
  // Both calls write to the same string without clearing it, so the expected text also shows that
  // the function appends.
  serialize_percent_field(out, std::nullopt);
  serialize_percent_field(out, 100.0);
  EXPECT_EQ(out, "null100.0");
}

TEST(RecordWriter, Integers) {
  // The magnitude of INT64_MIN is one more than INT64_MAX, so a writer that negated the value as a
  // signed integer would overflow.
  EXPECT_EQ(to_compact_json(std::int64_t{INT64_MIN}), "-9223372036854775808");
  EXPECT_EQ(to_compact_json(std::uint64_t{UINT64_MAX}), "18446744073709551615");
  DesktopJavaInstallation j;
  j.major = -1;
  // The comma in the searched text ends the number, so a longer one such as -10 would not match.
  EXPECT_NE(to_compact_json(j).find(R"("major":-1,)"), std::string::npos);
}

TEST(RecordWriter, StringEscapes) {
  EXPECT_EQ(to_compact_json(std::string("\x1f/\x7f\xC3\xA9\b\f\n\r\t\"\\\x01")),
            "\"\\u001f/\x7f\xC3\xA9\\b\\f\\n\\r\\t\\\"\\\\\\u0001\"");
  // The length of 3 is needed: built from the literal alone, the string would end at the NUL and
  // hold just a.
  EXPECT_EQ(to_compact_json(std::string("a\0b", 3)), "\"a\\u0000b\"");
  // Invalid UTF-8 is replaced so the output stays valid JSON and reads back.
  struct Case {
    std::string in;
    std::string out;
  };
  // How many replacements appear depends on how far a sequence was valid. E2 82 is a proper start
  // that breaks off, so it becomes one. In ED A0 80 the second byte may not follow ED, so the
  // three bytes are replaced one by one. After E3 the letter o is kept, because it was not part of
  // the sequence. The first input is split into two literals because b is a hex digit and would
  // otherwise join the \xFF escape.
  const Case repairs[] = {
      {"a\xFF"
       "b",
       "\"a\xEF\xBF\xBD"
       "b\""},
      {"\xE2\x82", "\"\xEF\xBF\xBD\""},                              // truncated sequence: one replacement
      {"n\xE3o", "\"n\xEF\xBF\xBDo\""},                              // a Latin-1 byte
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // encoded surrogate
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},                  // valid 4-byte sequence untouched
  };
  for (const Case& c : repairs) {
    const std::string text = to_compact_json(c.in);
    EXPECT_EQ(text, c.out);
    EXPECT_NO_THROW((void)json::parse(text));
  }
}

TEST(RecordWriter, PrettyAndCompactLayouts) {
  GeneratedModPayload mod{"X", "x", "d", {{"a.txt", "hi"}}};
  EXPECT_EQ(to_pretty_json(mod),
            "{\n  \"name\": \"X\",\n  \"modid\": \"x\",\n  \"description\": \"d\",\n  \"files\": [\n    {\n"
            "      \"path\": \"a.txt\",\n      \"content\": \"hi\"\n    }\n  ]\n}");
  EXPECT_EQ(to_compact_json(mod),
            R"({"name":"X","modid":"x","description":"d","files":[{"path":"a.txt","content":"hi"}]})");
  // An empty list stays on one line as [] in the pretty layout, with no line break between the
  // brackets.
  mod.files.clear();
  EXPECT_EQ(to_pretty_json(mod),
            "{\n  \"name\": \"X\",\n  \"modid\": \"x\",\n  \"description\": \"d\",\n  \"files\": []\n}");

  DesktopUpdaterPendingStatusFile pending{"1.2.0", "update", 5, std::nullopt};
  EXPECT_EQ(
      to_pretty_json(pending),
      "{\n  \"targetVersion\": \"1.2.0\",\n  \"mode\": \"update\",\n  \"scheduledAt\": 5,\n  \"logPath\": null\n}");

  DesktopJavaStatus status{"missing", "m", "/r", "/c", std::nullopt, std::nullopt, {}};
  EXPECT_EQ(to_compact_json(status),
            R"({"status":"missing","message":"m","managedRuntimeDir":"/r","buildCacheDir":"/c",)"
            R"("selectedPath":null,"inUse":null,"detected":[]})");
  // The string starts with x to prove that the response is added after existing text and does not
  // replace it.
  std::string appended = "x";
  serialize_desktop_java_status_response(appended, status);
  EXPECT_EQ(appended, "x" + to_compact_json(status));

  DesktopJavaDownloadProgressEvent failed{"failed", "erro", {}, {}, {}, {}, {}};
  EXPECT_EQ(to_compact_json(failed), R"({"stage":"failed","message":"erro","sourceUrl":null,"destinationPath":null,)"
                                     R"("downloadedBytes":null,"totalBytes":null,"percent":null})");
  // A percent that is present but not a number is written like an absent one, so a reader of the
  // text cannot tell the two apart.
  failed.percent = std::nan("");
  EXPECT_NE(to_compact_json(failed).find(R"("percent":null})"), std::string::npos);
}

TEST(RecordWriter, AnswersKeepEveryKeyInOrder) {
  DesktopLocalProjectManifest m;
  m.lastSavedAt = 3;
  const std::string manifest = to_compact_json(m);
  // The first seven rows compare whole records, where empty optionals appear as null and keys
  // follow a fixed order. The last row cuts a slice from a manifest that is default but for
  // lastSavedAt: its four members take 16, 20, 23 and 23 characters with their commas, which makes
  // the 82. Renaming one of those keys or changing its value changes that length.
  const std::pair<std::string, std::string> cases[] = {
      {to_compact_json(DesktopUpdaterCheckResult{"1.0.0", std::nullopt, false, true, "stable", std::nullopt}),
       R"({"currentVersion":"1.0.0","latestVersion":null,"hasUpdate":false,"downloaded":true,"channel":"stable",)"
       R"("notes":null})"},
      {to_compact_json(DesktopUpdaterBootStatus{"none", {}, {}, {}}),
       R"({"status":"none","targetVersion":null,"mode":null,"logPath":null})"},
      {to_compact_json(DesktopBuildJarResult{false, {}, {}, {}, {}, DesktopBuildJarError{"C", "m", "d", {}, {}}}),
       R"({"success":false,"fileName":null,"jarBase64":null,"outputPath":null,"javaInUse":null,)"
       R"("error":{"code":"C","message":"m","details":"d","mainCause":null,"logPath":null}})"},
      {to_compact_json(DesktopTestClientResult{true, "j", "ok", {}, {}}),
       R"({"success":true,"jobId":"j","message":"ok","logPath":null,"details":null})"},
      {to_compact_json(DesktopBuildProgressEvent{"queue", "q", 6, 620, "j", 1, {}}),
       R"({"phase":"queue","message":"q","progressPercent":6,"etaSeconds":620,"jobId":"j","queuePending":1,)"
       R"("javaInUse":null})"},
      {to_compact_json(DesktopRuntimeConfig{"dev", "a", "u", "g", "w"}),
       R"({"channel":"dev","apiBaseUrl":"a","updateFeedUrl":"u","githubApiBaseUrl":"g",)"
       R"("githubWebBaseUrl":"w"})"},
      {to_compact_json(DesktopSecureSessionState{"a", "r", {}}),
       R"({"accessToken":"a","refreshToken":"r","userJson":null})"},
      {manifest.substr(manifest.find("\"lastSavedAt\""), 82),
       R"("lastSavedAt":3,"lastSyncedAt":null,"lastBuildStatus":null,"projectNameMode":null,)"},
  };
  for (const auto& [written, expected] : cases) EXPECT_EQ(written, expected);
}

TEST(RecordWriter, EmptyOptionalsDeclaredLeftOutHaveNoKey) {
  struct Case {
    LeftOutWhenEmpty value;
    const char* compact;
    const char* pretty;
  };
  // What counts is whether the optional holds a value, not whether its text is empty: the last row
  // has empty strings at both ends and still writes both keys.
  const Case cases[] = {
      {{}, R"({"kept":null})", "{\n  \"kept\": null\n}"},
      {{"a", 1, {}}, R"({"first":"a","kept":1})", "{\n  \"first\": \"a\",\n  \"kept\": 1\n}"},
      {{{}, {}, "z"}, R"({"kept":null,"last":"z"})", "{\n  \"kept\": null,\n  \"last\": \"z\"\n}"},
      {{"", 2, ""}, R"({"first":"","kept":2,"last":""})", "{\n  \"first\": \"\",\n  \"kept\": 2,\n  \"last\": \"\"\n}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_compact_json(c.value), c.compact);
    EXPECT_EQ(to_pretty_json(c.value), c.pretty);
    EXPECT_EQ(json::to_compact(to_json_value(c.value)), c.compact);
    // Reading the short text and writing it again gives the same bytes, so a missing key is read
    // as an empty optional and not refused.
    EXPECT_EQ(to_compact_json(from_json_text<LeftOutWhenEmpty>(c.compact)), c.compact);
  }
  EXPECT_EQ(to_compact_json(OnlyLeftOut{}), "{}");
  EXPECT_EQ(to_pretty_json(OnlyLeftOut{}), "{}");
  EXPECT_EQ(to_pretty_json(OnlyLeftOut{"x"}), "{\n  \"only\": \"x\"\n}");
}

// The answers of an open and a save are the manifest's own members followed by what the page is told beside it,
// each key written only when there is something to tell.
TEST(RecordWriter, ProjectAnswersFollowTheManifestWithWhatIsToldBesideIt) {
  DesktopLocalProjectManifest m;
  m.id = "p";
  m.managedFiles = {"a.txt"};
  m.mod.files = {{"a.txt", "x"}};
  std::string manifest = to_compact_json(m);
  // Dropping the closing brace leaves the manifest's members open, so the expected answers can be
  // built by adding further members to them.
  manifest.pop_back();
  DesktopFolderReport folder;
  folder.bases = {{"a.txt", "d"}};
  folder.unreadable = {{"b.bin", "r"}};
  // The text ends in two braces, the first closing the folder object and the second the whole
  // answer. Empty changes and conflicts still appear as [], while the bases are written as an
  // object keyed by path.
  const std::string report = R"("folder":{"bases":{"a.txt":"d"},"changes":[],"conflicts":[],)"
                             R"("unreadable":[{"path":"b.bin","reason":"r"}]}})";
  EXPECT_EQ(to_compact_json(DesktopOpenedProjectAnswer{m, "aviso", folder}),
            manifest + R"(,"openNotice":"aviso",)" + report);
  // Without a notice the openNotice key is missing altogether, so folder follows the manifest
  // directly.
  EXPECT_EQ(to_compact_json(DesktopOpenedProjectAnswer{m, std::nullopt, folder}), manifest + "," + report);

  // The mod is written here by its heading, with name, modid and description but no files list. It
  // is the last member, so the slice from "mod": runs to the end and includes the brace of the
  // outer object.
  WrittenProjectAnswer written = with_mod_copied(m, GeneratedModHeading{"n", "id", "d"});
  std::string heading = to_compact_json(written);
  EXPECT_EQ(heading.substr(heading.find(R"("mod":)")), R"("mod":{"name":"n","modid":"id","description":"d"}})");
  // With no folder report, a saved answer has the same bytes as the written project by itself.
  EXPECT_EQ(to_compact_json(DesktopSavedProjectAnswer{written, std::nullopt}), heading);
  heading.pop_back();
  EXPECT_EQ(to_compact_json(DesktopSavedProjectAnswer{written, folder}), heading + "," + report);
}

TEST(RecordWriter, FreeFormObjectsSorted) {
  EXPECT_EQ(to_compact_json(DesktopCapabilities{}), R"({"localBuild":true,"platform":"windows","updater":true})");
  EXPECT_EQ(to_compact_json(DesktopUpdaterInstallOnQuitResult{"reinstall", true}),
            R"({"mode":"reinstall","scheduled":true})");
  EXPECT_EQ(to_compact_json(UnsortedFreeForm{}), R"({"Beta":"B","alpha":"a","zeta":1})");
  EXPECT_EQ(json::to_compact(to_json_value(UnsortedFreeForm{})), R"({"Beta":"B","alpha":"a","zeta":1})");
  const DesktopJavaSelectionFile sel{{"selected_path", "C:\\Java\\bin\\java.exe"}};
  EXPECT_EQ(to_pretty_json(sel), "{\n  \"selected_path\": \"C:\\\\Java\\\\bin\\\\java.exe\"\n}");
  EXPECT_EQ(to_pretty_json(DesktopJavaSelectionFile{}), "{}");
}

TEST(RecordWriter, UnknownKeysAreNotKept) {
  // The unknown size comes first and is a number, so the reader has to step over its value to
  // reach the two keys it knows.
  const auto f = from_json_text<ModFilePayload>(R"({"size":3,"path":"p","content":"c"})");
  EXPECT_EQ(to_compact_json(f), R"({"path":"p","content":"c"})");
}

namespace {

// Collects what a streaming writer hands on, and how many pieces it came in.
struct CollectingSink final : json::Sink {
  std::string bytes;
  std::size_t pieces = 0;
  std::size_t largest = 0;
  void write(std::string_view piece) override {
    // The bytes are copied during the call, so the check does not depend on the piece staying
    // valid after write returns.
    bytes.append(piece);
    ++pieces;
    largest = std::max(largest, piece.size());
  }
};

// The string escapes one byte at a time, as the rules say them (valid UTF-8 input only).
std::string escaped_slowly(std::string_view s) {
  std::string out = "\"";
  for (const char ch : s) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for being
    // below 0x20, so the parts of é would be escaped as controls.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20) {
          static const char* hex = "0123456789abcdef";
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

}  // namespace

TEST(RecordWriter, EveryByteThatNeedsCareIsFoundAtEveryPositionOfABlock) {
  // The scan steps over 16 and 8 bytes at once: each special byte at each offset of a 40-byte text.
  const std::string specials[] = {"\"", "\\", "\n", "\x01", "\x1f", "\xC3\xA9", "\xF0\x9F\x98\x80", "\x7f", " "};
  for (const std::string& special : specials) {
    for (std::size_t at = 0; at < 40; ++at) {
      // The special text is added to 40 plain bytes, so the whole is 41 to 44 bytes long and at
      // least one b follows it, even at offset 39.
      const std::string text = std::string(at, 'a') + special + std::string(40 - at, 'b');
      EXPECT_EQ(to_compact_json(text), escaped_slowly(text)) << at;
    }
  }
  // An invalid byte late in a block is replaced, whatever comes before it.
  EXPECT_EQ(to_compact_json(std::string(17, 'x') + "\xFF"), "\"" + std::string(17, 'x') + "\xEF\xBF\xBD\"");
}

TEST(RecordWriter, StreamedTextIsTheSameBytesAsTheString) {
  // Long plain runs, escapes and repairs next to them, a long text of escapes alone, short values that fill
  // the buffer past its limit, and nesting deeper than the ready indent.
  std::vector<std::string> texts;
  // The quote and line break come after 70000 plain bytes, and the invalid byte stands between two
  // more long runs, so plain copying has to stop and resume in the middle of one text.
  texts.push_back(std::string(70000, 'p') + "\"\n" + std::string(20000, 'q') + "\xFF" + std::string(16384, 'r'));
  texts.push_back(std::string(16383, 's') + "\\");
  texts.push_back(std::string(100000, '\x01'));
  for (int i = 0; i < 20000; ++i) texts.push_back("item " + std::to_string(i) + (i % 7 == 0 ? "\t\xC3\xA9" : ""));
  texts.push_back("");
  json::Value deep = json::Value(std::string("leaf"));
  for (int level = 0; level < 50; ++level) {
    json::Array a;
    a.push_back(std::move(deep));
    // Taking the old value into the array leaves deep moved-from, and this assignment gives it a
    // new value before the next round uses it. After 50 rounds the leaf sits inside 50 arrays.
    deep = json::Value(std::move(a));
  }
  for (const bool pretty : {false, true}) {
    CollectingSink sink;
    {
      json::Writer w(sink, pretty);
      w.array_begin();
      // The flag is true before the first element and false before the second, here the list of
      // texts and then the nested value.
      w.element(true);
      Codec<std::vector<std::string>>::write(w, texts);
      w.element(false);
      json::write_value(w, deep);
      w.array_end(false);
      // The sink is compared as a whole below, so the streamed writer is finished before its scope
      // ends. The writer over a string is read without this step.
      w.finish();
    }
    std::string whole;
    json::Writer w(whole, pretty);
    w.array_begin();
    w.element(true);
    Codec<std::vector<std::string>>::write(w, texts);
    w.element(false);
    json::write_value(w, deep);
    w.array_end(false);
    EXPECT_EQ(sink.bytes, whole) << pretty;
    // It streamed, and through a bounded buffer: no piece is much larger than the buffer's limit.
    EXPECT_GT(sink.pieces, 3u);
    // The bound is 131072 + 64 = 131136 bytes. Together with the count of pieces it rules out a
    // writer that gathers everything and hands it on in one go.
    EXPECT_LE(sink.largest, (std::size_t{1} << 17) + 64);
  }
}
