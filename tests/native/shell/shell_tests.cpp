#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "shell/app_origin.h"
#include "shell/assets.h"
#include "shell/bridge_protocol.h"
#include "shell/deep_link.h"
#include "shell/mime.h"
#include "shell/ordered_channel.h"
#include "shell/shell.h"
#include "shell/state_registry.h"

namespace velkor::shell {
const std::vector<EmbeddedAsset>& page_fixture_assets();
}

namespace {

using namespace velkor;
using namespace velkor::shell;
namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(EmbeddedAssets, EveryFixtureFileReadsBackWithItsBytesAndType) {
  const fs::path root = fs::path(SHELL_FIXTURE_DIR) / "page";
  const auto& table = page_fixture_assets();
  std::vector<std::string> paths;
  for (const auto& asset : table) paths.emplace_back(asset.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"/assets/app.js", "/empty.txt", "/index.html", "/nested/data.bin"}));

  for (const auto& asset : table) {
    SCOPED_TRACE(std::string(asset.path));
    const auto bytes = read_asset(table, asset.path);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, read_bytes(root / std::string(asset.path).substr(1)));
    EXPECT_EQ(asset.mime, mime_for_path(asset.path));
  }
  // The binary file is stored compressed, not as it is.
  const EmbeddedAsset* data = find_asset(table, "/nested/data.bin");
  ASSERT_NE(data, nullptr);
  EXPECT_LT(data->size, std::size_t{10240});
  EXPECT_FALSE(read_asset(table, "/missing.js").has_value());
  EXPECT_FALSE(read_asset(table, "index.html").has_value());
}

TEST(EmbeddedAssets, DamagedDataIsAnErrorNotAnEmptyFile) {
  const EmbeddedAsset* data = find_asset(page_fixture_assets(), "/nested/data.bin");
  ASSERT_NE(data, nullptr);
  EmbeddedAsset truncated = *data;
  truncated.size /= 2;
  EXPECT_THROW(decompress_asset(truncated), std::runtime_error);
  const std::string junk = "not brotli at all";
  EXPECT_THROW(decompress_asset(
                   EmbeddedAsset{"/x", "text/plain", reinterpret_cast<const unsigned char*>(junk.data()), junk.size()}),
               std::runtime_error);
}

TEST(Mime, ByExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index-4f2a.js", "text/javascript"},
      {"/assets/index.CSS", "text/css"},
      {"/icon.svg", "image/svg+xml"},
      {"/favicon.ico", "image/x-icon"},
      {"/placeholder.jpg", "image/jpeg"},
      {"/apple-icon.png", "image/png"},
      {"/template-gradle/gradle-wrapper.jar", "application/java-archive"},
      {"/template-gradle/gradlew", "application/octet-stream"},
      {"/template-gradle/gradlew.bat", "application/octet-stream"},
      {"/downloads/mod-1.0.JAR", "application/java-archive"},
      {"/dir.js/file", "application/octet-stream"},
      {"/.hidden", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(mime_for_path(path), type) << path;
}

TEST(Context, ProgramValues) {
  const auto& assets = page_fixture_assets();
  const Context context = build_generated_context(assets);
  EXPECT_EQ(context.product_name, "Velkor Desktop");
  EXPECT_EQ(context.version, "0.6.4");
  EXPECT_EQ(context.identifier, "com.velkor.desktop");
  ASSERT_EQ(context.windows.size(), 1u);
  const WindowConfig& w = context.windows.front();
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Velkor Desktop");
  EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(1420, 920));
  EXPECT_EQ(std::make_pair(w.min_width, w.min_height), std::make_pair(1100, 700));
  EXPECT_FALSE(w.decorations);
  EXPECT_EQ(context.deep_link_schemes, std::vector<std::string>{"velkor"});
  for (const char* needed :
       {"window:allow-close", "window:allow-minimize", "window:allow-toggle-maximize", "window:allow-start-dragging",
        "event:default", "dialog:default", "opener:default", "deep-link:default"}) {
    EXPECT_NE(std::find(context.permissions.begin(), context.permissions.end(), needed), context.permissions.end())
        << needed;
  }
  EXPECT_EQ(context.assets, &assets);
}

TEST(Context, BrokenAssetTablesAreRefused) {
  const unsigned char byte = 0;
  const std::vector<std::vector<EmbeddedAsset>> broken = {
      {},                                                                                      // no page at all
      {{"/app.js", "text/javascript", &byte, 1}},                                              // no index.html
      {{"/index.html", "text/html", &byte, 1}, {"/index.html", "text/html", &byte, 1}},        // listed twice
      {{"/index.html", "text/html", &byte, 1}, {"assets/a.js", "text/javascript", &byte, 1}},  // not rooted
  };
  for (const auto& table : broken) EXPECT_THROW(build_generated_context(table), std::exception);
}

TEST(AppOrigin, OnlyTheOriginAndAddressesBelowIt) {
  const std::pair<const char*, bool> cases[] = {
      {"velkor-app://localhost", true},
      {"velkor-app://localhost/", true},
      {"velkor-app://localhost/index.html", true},
      {"velkor-app://localhost.evil/index.html", false},
      {"velkor-app://localhost:80/", false},
      {"velkor-app://other/", false},
      {"https://localhost/", false},
      {"", false},
  };
  for (const auto& [uri, expected] : cases) EXPECT_EQ(is_app_uri(uri), expected) << uri;

  // The Windows view's origin follows the same rule; neither origin's pages pass for the other's.
  const std::pair<const char*, bool> windows_cases[] = {
      {"https://velkor.localhost/index.html", true},       {"https://velkor.localhost", true},
      {"https://velkor.localhost.evil/index.html", false}, {"https://velkor.localhost:8443/index.html", false},
      {"http://velkor.localhost/index.html", false},       {"velkor-app://localhost/index.html", false},
  };
  for (const auto& [uri, expected] : windows_cases) {
    EXPECT_EQ(is_below_origin(uri, kWindowsAppOrigin), expected) << uri;
  }
  EXPECT_FALSE(is_app_uri("https://velkor.localhost/index.html"));
}

TEST(DeepLinks, OnlyUrlsOfTheProgramsScheme) {
  const std::vector<std::string> schemes = {"velkor"};
  const std::pair<const char*, bool> cases[] = {
      {"velkor://auth/callback?code=1", true},
      {"VELKOR://auth/callback", true},
      {"velkor:auth/callback", true},
      {"velkor:", true},
      {"velkorx://auth", false},
      {"xvelkor://auth", false},
      {"https://velkor.example/", false},
      {"/usr/bin/velkor-desktop", false},
      {"--velkor://x", false},
      {" velkor://x", false},
      {"velkor", false},
      {"", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(is_deep_link(text, schemes), expected) << text;

  EXPECT_EQ(deep_links_in({"--flag", "velkor://a", "https://b", "velkor://c"}, schemes),
            (std::vector<std::string>{"velkor://a", "velkor://c"}));
  EXPECT_TRUE(deep_links_in({"velkor://a"}, {}).empty());
}

struct FirstState {};
struct SecondState {
  int n = 0;
};

TEST(ManagedState, OneValuePerTypeAndTheDuplicateText) {
  StateRegistry registry;
  auto first = std::make_shared<FirstState>();
  registry.add(typeid(FirstState), typeid(FirstState).name(), first);
  registry.add(typeid(SecondState), typeid(SecondState).name(), std::make_shared<SecondState>());
  EXPECT_EQ(registry.get(typeid(FirstState)), first);
  EXPECT_EQ(registry.get(typeid(int)), nullptr);
  try {
    registry.add(typeid(FirstState), typeid(FirstState).name(), std::make_shared<FirstState>());
    FAIL() << "a second value of the same type was accepted";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "state for type '(anonymous namespace)::FirstState' is already being managed");
  }
  EXPECT_EQ(registry.get(typeid(FirstState)), first);  // the first value stays
}

TEST(BridgeProtocol, PageRequests) {
  PageRequest invoke = parse_page_request(R"({"kind":"invoke","id":3,"cmd":"state_store_read","args":{"key":"a"}})");
  EXPECT_EQ(invoke.kind, RequestKind::Invoke);
  EXPECT_EQ(invoke.id, 3);
  EXPECT_EQ(invoke.name, "state_store_read");
  ASSERT_NE(invoke.args.find("key"), nullptr);
  EXPECT_EQ(invoke.args.find("key")->as_string(), "a");

  for (const char* no_args :
       {R"({"kind":"invoke","id":1,"cmd":"x"})", R"({"kind":"invoke","id":1,"cmd":"x","args":null})"}) {
    const PageRequest r = parse_page_request(no_args);
    ASSERT_TRUE(r.args.is_object()) << no_args;
    EXPECT_TRUE(r.args.as_object().empty());
  }

  // Quotes and runs of backslashes in the texts before the id: each string ends at its own quote.
  const PageRequest escaped =
      parse_page_request(R"({"kind":"invoke","cmd":"x","args":{"a":"q\"}\\","b":"\\\\\"]","c":"\\"},"id":12})");
  EXPECT_EQ(escaped.id, 12);
  EXPECT_EQ(escaped.args.find("a")->as_string(), "q\"}\\");
  EXPECT_EQ(escaped.args.find("b")->as_string(), "\\\\\"]");
  EXPECT_EQ(escaped.args.find("c")->as_string(), "\\");

  const PageRequest unlisten = parse_page_request(R"({"kind":"unlisten","id":4,"event":"velkor://x","listener":7})");
  EXPECT_EQ(unlisten.kind, RequestKind::Unlisten);
  EXPECT_EQ(unlisten.listener, 7);
  EXPECT_EQ(parse_page_request(R"({"kind":"alert","text":"oi"})").kind, RequestKind::Alert);
  EXPECT_EQ(parse_page_request(R"({"kind":"window","id":2,"op":"startDragging"})").name, "startDragging");
}

TEST(BridgeProtocol, MalformedRequestsAreRefusedWithTheirIdWhenKnown) {
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {"{not json", std::nullopt},
      {"[1,2]", std::nullopt},
      {R"({"kind":"invoke","cmd":"x"})", std::nullopt},         // an answered request without an id
      {R"({"kind":"invoke","id":0,"cmd":"x"})", std::nullopt},  // ids start at 1
      {R"({"kind":"invoke","id":5})", 5},                       // no command
      {R"({"kind":"invoke","id":5,"cmd":7})", 5},
      {R"({"kind":"invoke","id":6,"cmd":"x","args":[1]})", 6},  // arguments that are no object
      {R"({"kind":"invoke","id":6,"cmd":"x","args":"a"})", 6},
      {R"({"kind":"window","id":8,"op":"maximize"})", 8},
      {R"({"kind":"unlisten","id":9,"event":"e"})", 9},
      {R"({"kind":"launch","id":10})", 10},
      {R"({"kind":"open"})", std::nullopt},
  };
  for (const auto& [text, id] : cases) {
    try {
      parse_page_request(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const BadRequest& e) {
      EXPECT_EQ(e.id, id) << text;
    }
  }
}

// Arguments the reader refuses still leave the envelope readable: the call is refused under its id with the
// reader's text (without position), naming the argument it stands in.
TEST(BridgeProtocol, UnreadableArgumentsAreRefusedUnderTheirId) {
  const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  struct Case {
    std::string text;
    std::int64_t id;
    std::string reason;
  };
  const std::string write = R"({"kind":"invoke","cmd":"state_store_write","args":)";
  const Case cases[] = {
      {write + R"({"payload":{"key":"k\ud800","value":"v"}},"id":7})", 7,
       "invalid args `payload` for command `state_store_write`: unexpected end of hex escape"},
      {write + R"({"payload":{"key":"k","value":"\udfff"}},"id":8})", 8,
       "invalid args `payload` for command `state_store_write`: lone leading surrogate in hex escape"},
      {R"({"id":9,"kind":"invoke","cmd":"auth_secure_set_session","args":{"payload":{"accessToken":"a\ud800",)"
       R"("refreshToken":"r"}}})",
       9, "invalid args `payload` for command `auth_secure_set_session`: unexpected end of hex escape"},
      // The arguments object is the reader's first level: the payload its second, so 126 more reach the 128th.
      {write + R"({"payload":{"key":"k","value":"v","deep":)" + nested(126) + "}},\"id\":10}", 10,
       "invalid args `payload` for command `state_store_write`: recursion limit exceeded"},
      {write + R"({"k\ud800":1},"id":11})", 11,
       "invalid args for command `state_store_write`: unexpected end of hex escape"},
      {write + R"({"payload":{"key":"k","value":"v"},"url":"\u0000\udc00"},"id":12})", 12,
       "invalid args `url` for command `state_store_write`: lone leading surrogate in hex escape"},
      {R"({"kind":"invoke","cmd":"project_save","args":{"payload":{"path":"/p","mod":{"name":"m","modid":"m",)"
       R"("description":"","files":[{"path":"a.txt","content":"x\udfff"}]}}},"id":16})",
       16, "invalid args `payload` for command `project_save`: lone leading surrogate in hex escape"},
      {write + R"({"payload":[1,2}},"id":13})", 13,
       "invalid args `payload` for command `state_store_write`: expected `,` or `]`"},
  };
  for (const Case& c : cases) {
    try {
      parse_page_request(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const BadRequest& e) {
      EXPECT_EQ(e.id, c.id) << c.text;
      EXPECT_EQ(std::string(e.what()), c.reason) << c.text;
    }
  }

  // One level less is read, and the unknown member skipped by the record reader later.
  const PageRequest deep =
      parse_page_request(write + R"({"payload":{"key":"k","value":"v","deep":)" + nested(125) + "}},\"id\":14}");
  EXPECT_EQ(deep.id, 14);
  EXPECT_EQ(deep.args.find("payload")->find("key")->as_string(), "k");

  // Other members of the envelope that cannot be read refuse the message under its id as well.
  try {
    parse_page_request(R"({"kind":"confirm","text":"a\ud800","id":15})");
    ADD_FAILURE() << "accepted a confirm text with a lone surrogate";
  } catch (const BadRequest& e) {
    EXPECT_EQ(e.id, 15);
    EXPECT_EQ(std::string(e.what()), "malformed bridge message: unexpected end of hex escape");
  }
}

TEST(BridgeProtocol, AnswersCarryTheirJsonInPlaceWithTheEnvelopeFirst) {
  // The answer's JSON stands in the message as it is, so the page parses one text once.
  EXPECT_EQ(resolve_message(12, R"({"a":[1,"é","x\u0000y"]})"),
            R"({"kind":"resolve","id":12,"value":{"a":[1,"é","x\u0000y"]}})");
  // Made in the value's own buffer when it has the room, the same text either way.
  for (const std::size_t room : {std::size_t{0}, std::size_t{64}}) {
    std::string value = R"({"a":[1,"é","x\u0000y"]})";
    value.reserve(value.size() + room);
    const auto* buffer = value.data();
    const std::string message = resolve_message_reusing(12, std::move(value));
    EXPECT_EQ(message, R"({"kind":"resolve","id":12,"value":{"a":[1,"é","x\u0000y"]}})") << room;
    if (room > 0) {
      EXPECT_EQ(message.data(), buffer) << "no second buffer";
    }
  }
  EXPECT_EQ(event_message("velkor://build-progress", R"({"stage":"x"})"),
            R"({"kind":"event","event":"velkor://build-progress","payload":{"stage":"x"}})");

  // A failure text is a JSON string, its NUL character and quotes included.
  const std::string failure("Command \"x\"\n not found\0 here", 28);
  const json::Value rejected = json::parse(reject_message(13, failure));
  EXPECT_EQ(rejected.find("kind")->as_string(), "reject");
  EXPECT_EQ(rejected.find("id")->as_int(), 13);
  EXPECT_EQ(rejected.find("error")->as_string(), failure);
}

TEST(OrderedChannel, KeepsEachThreadsOrderAndWakesOncePerBatch) {
  std::atomic<int> wakes{0};
  OrderedChannel<std::pair<int, int>> channel([&] { ++wakes; });
  constexpr int kThreads = 4;
  constexpr int kEach = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) channel.post({t, i});
    });
  }
  for (auto& thread : threads) thread.join();
  const auto taken = channel.take_all();
  ASSERT_EQ(taken.size(), std::size_t{kThreads * kEach});
  std::vector<int> last(kThreads, -1);
  for (const auto& [t, i] : taken) {
    EXPECT_EQ(i, last[t] + 1) << "thread " << t << " out of order";
    last[t] = i;
  }
  EXPECT_EQ(wakes.load(), 1);  // nobody took the queue in between
  channel.post({0, 0});
  EXPECT_EQ(wakes.load(), 2);
  EXPECT_EQ(channel.take_all().size(), 1u);
}

}  // namespace
