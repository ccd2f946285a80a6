// Written records read back equal, in both layouts; the document model agrees with an independent parser.

#include <gtest/gtest.h>

#include <random>

#include "test_support.h"

#ifdef VELKOR_HAVE_NLOHMANN
#include <nlohmann/json.hpp>
#endif

using namespace velkor::records;
namespace json = velkor::json;

namespace {

// Writes sample records as JSON text and as document values, reads them back and compares, so the
// writer, reader and document model check one another. sample_mod supplies the payload the stored
// records share, and expect_round_trip runs the comparisons for one record. When
// VELKOR_HAVE_NLOHMANN is defined, random documents are also put through both this code and
// nlohmann::json: first well-formed ones, to compare the written bytes, then ones damaged by small
// edits, to compare which texts are accepted.
GeneratedModPayload sample_mod() {
  return {"Mod é \"quoted\"",
          "mod_id",
          "line1\nline2\t\x01",
          {{"src/main/A.java", "class A {}\n// \\ / \x7f"}, {"assets/x.png", "iVBORw0KGgo="}}};
}

template <class T>
void expect_round_trip(const T& v) {
  EXPECT_EQ(from_json_text<T>(to_compact_json(v)), v) << to_compact_json(v);
  EXPECT_EQ(from_json_text<T>(to_pretty_json(v)), v) << to_pretty_json(v);
  EXPECT_EQ(from_json_value<T>(to_json_value(v)), v);
  // Reading back equal would not reveal a different key order or escape, so the text written
  // straight from the record must match, byte for byte, the text written by way of a json::Value.
  EXPECT_EQ(json::to_compact(to_json_value(v)), to_compact_json(v));
  EXPECT_EQ(json::to_pretty(to_json_value(v)), to_pretty_json(v));
}

}  // namespace

TEST(RecordRoundTrip, StoredAndSentRecords) {
  DesktopLocalProjectManifest m;
  m.id = "project-1";
  m.name = "N";
  m.modid = "m";
  m.description = "";
  m.version = "1.21.1";
  m.loader = "NeoForge";
  m.prompt = "faça";
  m.projectPath = "C:\\Users\\x\\proj";
  m.createdAt = -1;
  // INT64_MAX is 2^63 - 1, which a double rounds to 2^63, so a reader that went through floating
  // point would fail here.
  m.lastOpenedAt = INT64_MAX;
  m.lastSavedAt = INT64_MIN;
  m.lastSyncedAt = 0;
  m.projectNameMode = "linked";
  m.managedFiles = {"a", "b/c"};
  m.mod = sample_mod();
  expect_round_trip(m);
  // The second pass covers the empty side of the same record: no prompt, no managed files and no
  // mod files.
  m.prompt.reset();
  m.managedFiles.clear();
  m.mod.files.clear();
  expect_round_trip(m);

  expect_round_trip(DesktopLocalProjectSnapshot{"snapshot-1", 7, "1.20", "Forge", "autosave", sample_mod()});
  expect_round_trip(DesktopRecentProjectsStore{
      {{"i", "n", "m", "/p", "v", "l", 1, 2, std::nullopt}, {"j", "n2", "m2", "/q", "v", "l", 3, 4, "r"}},
      {"/w1", "/w2"}});
  expect_round_trip(DesktopRecentProjectsStore{});
  expect_round_trip(RuntimeConfigOverrides{"beta", std::nullopt});
  expect_round_trip(DesktopSecureSessionState{"a", "r", R"({"id":1,"name":"Zé"})"});
  expect_round_trip(DesktopUpdaterPendingStatusFile{"2.0.0", "reinstall", 0, "C:\\log.txt"});
  // UINT64_MAX does not fit a signed 64-bit integer, so this field has to be written and read as
  // unsigned.
  expect_round_trip(DesktopJavaDownloadProgressEvent{"downloading", "m", "u", "d", UINT64_MAX, 10, 12.5});
  expect_round_trip(DesktopBuildJarResult{
      false, {}, {}, {}, std::nullopt, DesktopBuildJarError{"CODE", "msg", "details", {}, "log"}});
}

#ifdef VELKOR_HAVE_NLOHMANN

namespace {

bool ours_accepts(const std::string& s) {
  try {
    (void)json::parse(s);
    return true;
  } catch (const json::ParseError&) {
    return false;
  }
}

// A random document without floating-point numbers or repeated keys.
nlohmann::ordered_json random_doc(std::mt19937& rng, int depth) {
  // Past depth 4 the draw stops at 4, which leaves scalars, so containers nest at most five deep
  // (depths 0 to 4) and the recursion ends.
  std::uniform_int_distribution<int> kind(0, depth > 4 ? 4 : 6);
  static const char* strings[] = {"", "a", "é€😀", "\x1f\n\"\\/", "long text with spaces", "\x7f"};
  switch (kind(rng)) {
    case 0:
      return nullptr;
    case 1:
      return rng() % 2 == 0;
    case 2:
      return static_cast<std::int64_t>(rng()) - static_cast<std::int64_t>(rng());
    case 3:
      return static_cast<std::uint64_t>(rng()) << 32 | rng();
    case 4:
      return strings[rng() % 6];
    case 5: {
      auto a = nlohmann::ordered_json::array();
      for (unsigned i = rng() % 4; i > 0; --i) a.push_back(random_doc(rng, depth + 1));
      return a;
    }
    default: {
      auto o = nlohmann::ordered_json::object();
      // Counting down gives distinct keys in unsorted order, such as k3, k2, k1, so a writer that
      // sorted them would differ from the ordered dump.
      for (unsigned i = rng() % 4; i > 0; --i) o["k" + std::to_string(i)] = random_doc(rng, depth + 1);
      return o;
    }
  }
}

}  // namespace

TEST(CrossCheck, WriterMatchesIndependentDump) {
  std::mt19937 rng(12345);
  for (int i = 0; i < 300; ++i) {
    const auto doc = random_doc(rng, 0);
    const std::string compact = doc.dump();
    const json::Value ours = json::parse(compact);
    EXPECT_EQ(json::to_compact(ours), compact);
    EXPECT_EQ(json::to_pretty(ours), doc.dump(2));
  }
}

TEST(CrossCheck, AcceptanceAgreesOnMutatedText) {
  std::mt19937 rng(777);
  static const char alphabet[] = "{}[],:\"\\ -+.eE0123456789tfnulrsa\x01\x80\xC3\xA9/u";
  int disagreements = 0;
  for (int i = 0; i < 4000; ++i) {
    std::string text = random_doc(rng, 0).dump();
    for (unsigned k = rng() % 3 + 1; k > 0; --k) {
      // Erasing can empty a short text, for example two erasures on [], and a remainder by zero
      // would be undefined.
      const std::size_t at = text.empty() ? 0 : rng() % text.size();
      // The -1 leaves out the literal's closing NUL.
      const char c = alphabet[rng() % (sizeof alphabet - 1)];
      switch (rng() % 3) {
        case 0:
          if (!text.empty()) text[at] = c;
          break;
        case 1:
          text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
          break;
        default:
          if (!text.empty()) text.erase(at, 1);
      }
    }
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) continue;  // the other parser skips a byte-order mark
    const bool theirs = nlohmann::json::accept(text);
    if (ours_accepts(text) != theirs) {
      ++disagreements;
      ADD_FAILURE() << "acceptance differs (other parser: " << theirs << ") for: " << text;
    }
    // Stops at the sixth disagreement, so one broken rule does not flood the log.
    if (disagreements > 5) break;
  }
}

#endif
