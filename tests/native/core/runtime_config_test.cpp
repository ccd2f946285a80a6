#include "core/runtime_config.h"

#include "base/build_info.h"
#include "core/capabilities.h"
#include "core_fixture.h"

namespace velkor::core {
namespace {

using testing::CoreTest;

TEST(EnvInteger, ReadsPositiveDecimalsAndFallsBackOtherwise) {
  testing::ScopedEnv value("VELKOR_TEST_TTL", std::nullopt);
  EXPECT_EQ(read_env_integer("VELKOR_TEST_TTL", 14), 14u);
  const std::pair<std::string, std::uint64_t> cases[] = {
      {"+7", 7},
      {" 7 ", 7},
      {"007", 7},
      {"\xC2\xA0"
       "9\t",
       9},
      {"18446744073709551615", 18446744073709551615u},
      {"0", 14},
      {"+0", 14},
      {"-1", 14},
      {"-0", 14},
      {"7d", 14},
      {"", 14},
      {"+", 14},
      {"-", 14},
      {"++7", 14},
      {"1 2", 14},
      {"18446744073709551616", 14},
      {"99999999999999999999", 14},
      {"0x10", 14},
      {"7\xFF", 14},
  };
  for (const auto& [text, expected] : cases) {
    value.set(text);
    EXPECT_EQ(read_env_integer("VELKOR_TEST_TTL", 14), expected) << text;
  }
}

TEST(Channel, NormalisesToTheThreeNames) {
  const std::pair<std::string, std::string> cases[] = {
      {" BETA ", "beta"},
      {"Dev", "dev"},
      {"stable", "stable"},
      {"", "stable"},
      {"prod", "stable"},
      {"beta1", "stable"},
      {"\xC2\xA0"
       "dev",
       "dev"},
      {"DEV\n", "dev"},
  };
  for (const auto& [text, channel] : cases) EXPECT_EQ(normalize_channel(text), channel) << text;
}

TEST_F(CoreTest, DefaultsWithoutFileOrVariables) {
  const auto config = runtime_config_get();
  EXPECT_EQ(config.channel, "stable");
  EXPECT_EQ(config.apiBaseUrl, kBuiltInApiBaseStable);
  EXPECT_EQ(config.updateFeedUrl, std::string(kBuiltInApiBaseStable) + "/api/desktop/update/latest?channel=stable");
  EXPECT_EQ(runtime_config(), config);
  EXPECT_FALSE(std::filesystem::exists(data()));
}

TEST_F(CoreTest, EnvironmentAndStoredChannel) {
  channel_.set(" dev ");
  EXPECT_EQ(runtime_config_get().channel, "dev");
  EXPECT_EQ(runtime_config_get().apiBaseUrl, kBuiltInApiBaseDev);
  channel_.set("\xFF");  // not UTF-8: as if unset
  EXPECT_EQ(effective_channel(), "stable");
  channel_.set("dev");
  runtime_config_set({"beta", std::nullopt});
  EXPECT_EQ(effective_channel(), "beta");
  EXPECT_EQ(runtime_config_get().apiBaseUrl, kBuiltInApiBaseBeta);
}

TEST_F(CoreTest, BaseAddressVariables) {
  const std::pair<std::string, std::string> cases[] = {
      {"  ///  ", std::string(kBuiltInApiBaseStable)},
      {"   ", std::string(kBuiltInApiBaseStable)},
      {"https://x.test///", "https://x.test"},
      {" http://127.0.0.1:8080/api/ ", "http://127.0.0.1:8080/api"},
  };
  for (const auto& [text, base] : cases) {
    stable_.set(text);
    EXPECT_EQ(api_base_url("stable"), base) << text;
    EXPECT_EQ(api_base_url("anything"), base) << text;
  }
  beta_.set("https://beta.test/");
  EXPECT_EQ(api_base_url("beta"), "https://beta.test");
  EXPECT_EQ(api_base_url("dev"), kBuiltInApiBaseDev);
  EXPECT_EQ(update_feed_url("beta"), "https://beta.test/api/desktop/update/latest?channel=beta");
  feed_.set(" https://f.test/feed/ ");
  for (const char* channel : {"stable", "beta", "dev"}) EXPECT_EQ(update_feed_url(channel), "https://f.test/feed/");
  feed_.set("   ");
  EXPECT_EQ(update_feed_url("dev"), std::string(kBuiltInApiBaseDev) + "/api/desktop/update/latest?channel=dev");
}

TEST_F(CoreTest, SetStoresNormalisedOverridesWithExactFileBytes) {
  const auto file = data() / "config" / "runtime-config.json";
  struct Case {
    records::DesktopRuntimeConfigSetPayload payload;
    std::string bytes;
  };
  // Applied in order, each starting from what the previous one stored.
  const Case cases[] = {
      {{"  BETA ", " https://a.test/// "},
       "{\n  \"channel\": \"beta\",\n  \"apiBaseUrlOverride\": \"https://a.test\"\n}"},
      {{std::nullopt, std::nullopt}, "{\n  \"channel\": \"beta\",\n  \"apiBaseUrlOverride\": null\n}"},
      {{std::nullopt, "https://b.test"},
       "{\n  \"channel\": \"beta\",\n  \"apiBaseUrlOverride\": \"https://b.test\"\n}"},
      {{"  BETA ", std::nullopt}, "{\n  \"channel\": \"beta\",\n  \"apiBaseUrlOverride\": null\n}"},
      {{"Dev", " // "}, "{\n  \"channel\": \"dev\",\n  \"apiBaseUrlOverride\": null\n}"},
      {{"   ", std::nullopt}, "{\n  \"channel\": \"stable\",\n  \"apiBaseUrlOverride\": null\n}"},
  };
  for (const Case& c : cases) {
    runtime_config_set(c.payload);
    EXPECT_EQ(testing::read_bytes(file), c.bytes);
  }
  const auto answer = runtime_config_set({"beta", "https://c.test/"});
  EXPECT_EQ(answer.channel, "beta");
  EXPECT_EQ(answer.apiBaseUrl, "https://c.test");
  EXPECT_EQ(answer.updateFeedUrl, "https://c.test/api/desktop/update/latest?channel=beta");
}

TEST_F(CoreTest, SetRefusesAnythingButAnAbsoluteHttpAddressAndStoresNothing) {
  const auto file = data() / "config" / "runtime-config.json";
  runtime_config_set({"beta", "https://kept.test"});
  const std::string before = testing::read_bytes(file);
  const std::string refused[] = {
      "javascript:alert(1)",
      "file:///etc/passwd",
      "ftp://x.test",
      "x.test",
      "/api",
      "https://",
      "https://a.test/\x01",
      "https://a b.test",
      "https://x.test/" + std::string(kMaxApiBaseLength, 'a'),
      std::string(100 * 1024 * 1024, 'h'),
  };
  for (const std::string& text : refused) {
    try {
      runtime_config_set({"dev", text});
      ADD_FAILURE() << "stored " << text.substr(0, 60);
    } catch (const base::Failure& failure) {
      EXPECT_EQ(failure.what(), std::string(kInvalidApiBaseText)) << text.substr(0, 60);
    }
    EXPECT_EQ(testing::read_bytes(file), before) << "nothing stored for " << text.substr(0, 60);
  }
  EXPECT_EQ(runtime_config_set({"dev", " HTTP://127.0.0.1:8080/api/ "}).apiBaseUrl, "http://127.0.0.1:8080/api");
  EXPECT_EQ(runtime_config_set({"dev", "https://x.test/" + std::string(kMaxApiBaseLength - 15, 'a')}).apiBaseUrl.size(),
            kMaxApiBaseLength);
}

TEST_F(CoreTest, SetTakesPlainHttpOnlyForThisMachine) {
  const auto file = data() / "config" / "runtime-config.json";
  runtime_config_set({"beta", "https://kept.test"});
  const std::string before = testing::read_bytes(file);
  const std::string refused[] = {
      "http://api.example.com",   "HTTP://10.0.0.1:8080",         "http://127.0.0.1.example.com",
      "http://localhost.example", "http://evil.test\\@127.0.0.1", "http://[::2]:80",
  };
  for (const std::string& text : refused) {
    try {
      runtime_config_set({"dev", text});
      ADD_FAILURE() << "stored " << text;
    } catch (const base::Failure& failure) {
      EXPECT_EQ(failure.what(), std::string(kPlainHttpApiBaseText)) << text;
    }
    EXPECT_EQ(testing::read_bytes(file), before) << "nothing stored for " << text;
  }
  const std::string taken[] = {"http://localhost:3000", "http://127.0.0.1:1/x", "http://[::1]:9",
                               "https://api.example.com"};
  for (const std::string& text : taken) EXPECT_EQ(runtime_config_set({"dev", text}).apiBaseUrl, text);
}

TEST_F(CoreTest, SetKeepsAnAbsentStoredChannelAbsent) {
  channel_.set("dev");
  runtime_config_set({std::nullopt, "https://a.test"});
  EXPECT_EQ(testing::read_bytes(data() / "config" / "runtime-config.json"),
            "{\n  \"channel\": null,\n  \"apiBaseUrlOverride\": \"https://a.test\"\n}");
  EXPECT_EQ(runtime_config_get().channel, "dev");
}

TEST_F(CoreTest, UnusableConfigurationFilesCountAsNoOverrides) {
  const auto file = data() / "config" / "runtime-config.json";
  const std::string unusable[] = {
      "not json",
      "{\"channel\":\"beta\",\"channel\":\"dev\"}",
      "\xEF\xBB\xBF{\"channel\":\"beta\"}",
      "{\"channel\":\"beta\"}x",
      "{\"channel\":5}",
      "[\"beta\"]",
      "{\"channel\":\"b\xFF\"}",
  };
  for (const std::string& text : unusable) {
    testing::write_bytes(file, text);
    EXPECT_EQ(load_runtime_config_overrides(), records::RuntimeConfigOverrides{}) << text;
    EXPECT_EQ(runtime_config_get().channel, "stable") << text;
  }
  runtime_config_set({"dev", std::nullopt});
  EXPECT_EQ(runtime_config_get().channel, "dev");

  // Unknown keys are passed over; the stored values are cleaned up when read.
  testing::write_bytes(file, "{\"other\":1,\"channel\":\" BETA \",\"apiBaseUrlOverride\":\"  https://h.test// \"}");
  EXPECT_EQ(load_runtime_config_overrides(), (records::RuntimeConfigOverrides{"beta", "https://h.test//"}));
  EXPECT_EQ(api_base_url("dev"), "https://h.test");
}

TEST_F(CoreTest, AHandWrittenOverrideThatIsNoAddressCountsAsNone) {
  testing::write_bytes(data() / "config" / "runtime-config.json", "{\"channel\":null,\"apiBaseUrlOverride\":\"/\"}");
  const auto config = runtime_config_get();
  EXPECT_EQ(config.apiBaseUrl, kBuiltInApiBaseStable);
  EXPECT_EQ(config.updateFeedUrl, std::string(kBuiltInApiBaseStable) + "/api/desktop/update/latest?channel=stable");
}

TEST_F(CoreTest, SaveFailureIsTheSystemText) {
  testing::write_bytes(data() / "config", "a file where the folder should be");
  EXPECT_EQ(testing::failure_text([] { runtime_config_set({"beta", std::nullopt}); }), "Not a directory");
}

TEST(Capabilities, AnswerIsTheSortedSmallObject) {
  EXPECT_EQ(json::to_compact(get_capabilities()),
            "{\"localBuild\":true,\"platform\":\"" + std::string(base::kPlatformName) + "\",\"updater\":true}");
#ifdef _WIN32
  EXPECT_EQ(base::kPlatformName, std::string("windows"));
#else
  EXPECT_EQ(base::kPlatformName, "linux");
#endif
}

TEST_F(CoreTest, GithubAddressesFromTheEnvironmentOrBuiltIn) {
  testing::ScopedEnv api("VELKOR_GITHUB_API_BASE", std::nullopt);
  testing::ScopedEnv web("VELKOR_GITHUB_WEB_BASE", std::nullopt);
  auto config = runtime_config_get();
  EXPECT_EQ(config.githubApiBaseUrl, "https://api.github.com");
  EXPECT_EQ(config.githubWebBaseUrl, "https://github.com");

  api.set(" http://127.0.0.1:4010/ ");
  web.set("http://127.0.0.1:4010/web//");
  config = runtime_config_get();
  EXPECT_EQ(config.githubApiBaseUrl, "http://127.0.0.1:4010");
  EXPECT_EQ(config.githubWebBaseUrl, "http://127.0.0.1:4010/web");
  // The service's own address is not touched by them.
  EXPECT_EQ(config.apiBaseUrl, kBuiltInApiBaseStable);

  api.set("  ");
  EXPECT_EQ(runtime_config_get().githubApiBaseUrl, "https://api.github.com");
}

}  // namespace
}  // namespace velkor::core
