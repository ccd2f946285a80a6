// Record-specific reading cases: payload array lengths, key order of failures, feed and store files.

#include <gtest/gtest.h>

#include "test_support.h"

using namespace velkor::records;

namespace {
// A complete mod without files, put in where a payload needs one that reads, so that the fault of
// a row lies elsewhere.
const std::string kMod = R"({"name":"n","modid":"m","description":"d","files":[]})";
}

// Of the ten fields, basePath, version, loader and mod are required; the other six are optional.
TEST(RecordCases, CreatePayload) {
  constexpr auto V = &value_failure<DesktopProjectCreatePayload>;
  // `mode` and `remoteProjectId` are null and the other four optional fields are absent, which
  // comes to the same: no value. The required basePath has to be there, but may be empty.
  const auto minimal = desktop_project_create_payload_from_value(velkor::json::parse(
      R"({"basePath":"","version":"1.21","loader":"Fabric","mode":null,"remoteProjectId":null,"mod":)" + kMod + "}"));
  EXPECT_EQ(minimal.basePath, "");
  EXPECT_FALSE(minimal.mode || minimal.folderName || minimal.prompt || minimal.remoteProjectId || minimal.projectName ||
               minimal.projectNameMode);

  // By index, 1 is basePath, 3 the version, 4 the loader and 9 the mod; the nulls hold the places
  // of the optional fields.
  const std::string ten = R"([null,"/b",null,"1.21","Fabric",null,null,null,null,)" + kMod + "]";
  // Only the mod, the last place, is left out.
  const std::string nine = R"([null,"/b",null,"1.21","Fabric",null,null,null,null])";
  // The closing bracket is cut off before an eleventh value is added.
  const std::string eleven = ten.substr(0, ten.size() - 1) + ",1]";
  // Comparing with the object form shows that the values landed in the right fields; a read that
  // merely succeeds would not.
  EXPECT_EQ(from_json_value<DesktopProjectCreatePayload>(velkor::json::parse(ten)),
            from_json_value<DesktopProjectCreatePayload>(
                velkor::json::parse(R"({"basePath":"/b","version":"1.21","loader":"Fabric","mod":)" + kMod + "}")));
  struct Case {
    std::string doc;
    const char* expected;
  };
  // Wrong types are found while members are read, missing fields only afterwards:
  // `{"version":5,"loader":"l"}` also lacks basePath, but the integer is reported. With two wrong
  // types the key that sorts first decides, so basePath's 2 is named and not loader's 1. Keys must
  // match in letter case, so `BasePath` is just an unknown key and the real field counts as
  // missing.
  const Case cases[] = {
      {nine, "invalid length 9, expected struct DesktopProjectCreatePayload with 10 elements"},
      {eleven, "invalid length 11, expected fewer elements in array"},
      {R"({"basePath":"/b","loader":"l"})", "missing field `version`"},
      {R"({"version":5,"loader":"l"})", "invalid type: integer `5`, expected a string"},
      {R"({"loader":1,"basePath":2})", "invalid type: integer `2`, expected a string"},
      {R"({"BasePath":"/b","version":"v","loader":"l","mod":)" + kMod + "}", "missing field `basePath`"},
      {R"({"basePath":null})", "invalid type: null, expected a string"},
      {R"({"zz":[{}],"aa":null,"basePath":"/b","version":"v","loader":"l","mod":)" + kMod + "}", "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(V(c.doc), c.expected) << c.doc;
}

// The same rules on smaller payloads, with several record types in one table.
TEST(RecordCases, StateStoreAndSnapshotRead) {
  struct Case {
    std::string (*read)(std::string_view);
    const char* doc;
    const char* expected;
  };
  // An empty string satisfies a required field, null does not. Values are not converted: the
  // string "5" is no i64, and 1.5 is not rounded. `refreshToken` sorts before `userJson`, so its
  // integer is reported and the object is not. The BuildJarPayload row lacks both `loader` and the
  // optional `outputPath`, and only `loader` is missed.
  const Case cases[] = {
      {&value_failure<DesktopStateStoreWritePayload>, R"({"key":"k","value":""})", "ok"},
      {&value_failure<DesktopStateStoreWritePayload>, R"({"key":"k","value":null})",
       "invalid type: null, expected a string"},
      {&value_failure<DesktopStateStoreWritePayload>, R"({"key":"k","value":{}})",
       "invalid type: map, expected a string"},
      {&value_failure<DesktopStateStoreWritePayload>, R"(["k","v"])", "ok"},
      {&value_failure<DesktopStateStoreWritePayload>, R"(["k"])",
       "invalid length 1, expected struct DesktopStateStoreWritePayload with 2 elements"},
      {&value_failure<DesktopProjectSnapshotReadPayload>, R"({"path":"p"})", "missing field `snapshotId`"},
      {&value_failure<DesktopProjectSnapshotReadPayload>, "{}", "missing field `path`"},
      {&value_failure<DesktopRuntimeConfigSetPayload>, R"({"channel":null,"apiBaseUrlOverride":null})", "ok"},
      {&value_failure<DesktopRuntimeConfigSetPayload>, R"({"apiBaseUrlOverride":1,"channel":2})",
       "invalid type: integer `1`, expected a string"},
      {&value_failure<DesktopSecureSessionState>, R"({"userJson":{},"refreshToken":1})",
       "invalid type: integer `1`, expected a string"},
      {&value_failure<DesktopSecureSessionState>, R"(["a"])",
       "invalid length 1, expected struct DesktopSecureSessionState with 3 elements"},
      {&value_failure<BuildJarPayload>,
       R"({"mod":{"name":"n","modid":"m","description":"d","files":[]},"version":"v"})", "missing field `loader`"},
      {&value_failure<DesktopProjectSavePayload>, R"({"lastSyncedAt":"5"})",
       "invalid type: string \"5\", expected i64"},
      {&value_failure<DesktopProjectSavePayload>, R"({"lastSyncedAt":1.5})",
       "invalid type: floating point `1.5`, expected i64"},
  };
  // These rows have no label, so the document itself identifies a failing one.
  for (const Case& c : cases) EXPECT_EQ(c.read(c.doc), c.expected) << c.doc;
}

// Mostly the text reader, so failures carry positions and faults are found in the order of the
// text.
TEST(RecordCases, FilesAndRemoteAnswers) {
  struct Case {
    std::string (*read)(std::string_view);
    const char* text;
    const char* expected;
  };
  // The six fields of RemoteUpdaterPayload are all optional, but an array must still have six
  // places: five nulls are too short, and the seventh, starting at column 32, is a trailing
  // character. A repeated key is refused even for optional fields. A fault inside a nested record
  // is placed there: the recent project without `name` fails at its own closing brace, column 29,
  // before the outer object is finished.
  const Case cases[] = {
      {&text_failure<RemoteUpdaterPayload>, R"({"releaseDate":"x","version":null})", "ok"},
      {&text_failure<RemoteUpdaterPayload>, R"([null,null,null,null,null,null])", "ok"},
      {&text_failure<RemoteUpdaterPayload>, R"([null,null,null,null,null])",
       "invalid length 5, expected struct RemoteUpdaterPayload with 6 elements at line 1 column 26"},
      {&text_failure<RemoteUpdaterPayload>, R"([null,null,null,null,null,null,null])",
       "trailing characters at line 1 column 32"},
      {&text_failure<RemoteUpdaterPayload>, R"({"installerUrl":"a","installerUrl":"a"})",
       "duplicate field `installerUrl` at line 1 column 34"},
      {&text_failure<RemoteUpdaterPayload>, R"({"version":1})",
       "invalid type: integer `1`, expected a string at line 1 column 12"},
      {&text_failure<AdoptiumAssetPackage>, R"({"link":"a","link":"b","checksum":"c"})",
       "duplicate field `link` at line 1 column 18"},
      {&text_failure<DesktopUpdaterPendingStatusFile>, R"({"targetVersion":"v"})",
       "missing field `mode` at line 1 column 21"},
      {&text_failure<DesktopRecentProjectsStore>, R"({"recentProjects":[]})",
       "missing field `recentWorkspaces` at line 1 column 21"},
      {&text_failure<DesktopRecentProjectsStore>, R"({"recentProjects":[{"id":"i"}],"recentWorkspaces":[]})",
       "missing field `name` at line 1 column 29"},
      {&text_failure<RuntimeConfigOverrides>, R"({"channel":"beta","channel":"dev"})",
       "duplicate field `channel` at line 1 column 27"},
      {&text_failure<RuntimeConfigOverrides>, R"({"channel":"beta","x":[1]})", "ok"},
      {&text_failure<DesktopUpdaterPendingStatusFile>, R"({"targetVersion":"v","logPath":null})",
       "missing field `mode` at line 1 column 36"},
      {&text_failure<DesktopLocalProjectManifest>, R"({"id":"i","modid":"m"})",
       "missing field `name` at line 1 column 22"},
      {&text_failure<DesktopLocalProjectSnapshot>,
       R"({"id":"s","createdAt":1,"version":"v","loader":"l","mod":{"name":"n","modid":"m","description":"d","files":[]}})",
       "missing field `source` at line 1 column 111"},
      {&text_failure<DesktopLocalProjectSnapshot>, R"({"createdAt":"1"})",
       "invalid type: string \"1\", expected i64 at line 1 column 16"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.read(c.text), c.expected) << c.text;

  // A key differing only in letter case is passed over.
  EXPECT_EQ(from_json_value<DesktopRuntimeConfigSetPayload>(velkor::json::parse(R"({"Channel":"beta"})")),
            DesktopRuntimeConfigSetPayload{});
  // Negative times are accepted as they stand; no lower bound is applied to the i64.
  const auto save = from_json_value<DesktopProjectSavePayload>(
      velkor::json::parse(R"({"path":"/p","version":"v","loader":"l","lastSyncedAt":-5,"mod":)" + kMod + "}"));
  EXPECT_EQ(save.lastSyncedAt, std::optional<std::int64_t>(-5));
  // The keys stand in another order than the fields, which makes no difference in object form.
  const auto build = from_json_value<BuildJarPayload>(
      velkor::json::parse(R"({"outputPath":null,"loader":"Fabric","version":"1.21","mod":)" + kMod + "}"));
  EXPECT_FALSE(build.outputPath.has_value());
  EXPECT_EQ(build.loader, "Fabric");

  // `remoteProjectId` is left out of this text on purpose for the check on writing below.
  const auto summary = from_json_text<DesktopLocalProjectSummary>(
      R"({"id":"i","name":"n","modid":"m","path":"/p","version":"v","loader":"l","lastOpenedAt":1,"lastSavedAt":-2})");
  EXPECT_EQ(summary.lastSavedAt, -2);
  // An optional without a value is written as an explicit null instead of being dropped, and the
  // closing brace in the searched text shows that it is the last member.
  EXPECT_NE(to_compact_json(summary).find(R"("lastSavedAt":-2,"remoteProjectId":null})"), std::string::npos);
}
