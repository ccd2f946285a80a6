// The service address read as the page reads it: the URL Standard's reading of each shared vector, and the
// one verdict of every place that reads the address (the override the page sets, a stored override, the
// channels' variables). The page's tests read the same vectors.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/web_url.h"
#include "core/runtime_config.h"
#include "core_fixture.h"
#include "platform/files.h"
#include "records/json.h"

namespace velkor::core {
namespace {

struct AddressCase {
  std::string input;
  std::optional<std::string> href;
  std::optional<std::string> host;
  std::optional<std::string> base;     // kept, in this form
  std::optional<std::string> refused;  // "invalid" or "plain-http"
};

std::optional<std::string> text_or_null(const json::Value& entry, const char* key) {
  const json::Value* value = entry.find(key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  return value->as_string();
}

std::vector<AddressCase> shared_cases() {
  const json::Value vectors = json::parse(platform::read_file(RULES_FIXTURE_DIR "/service-addresses.json"));
  std::vector<AddressCase> cases;
  for (const json::Value& entry : vectors.find("cases")->as_array()) {
    cases.push_back({entry.find("input")->as_string(), text_or_null(entry, "href"), text_or_null(entry, "host"),
                     text_or_null(entry, "base"), text_or_null(entry, "refused")});
  }
  return cases;
}

std::string label(const AddressCase& c) { return "'" + c.input.substr(0, 80) + "'"; }

TEST(WebUrl, ReadsEveryVectorAsTheStandardDoes) {
  const std::vector<AddressCase> cases = shared_cases();
  ASSERT_FALSE(cases.empty());
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(label(c));
    const base::WebUrlReading reading = base::read_web_url(c.input);
    switch (reading.outcome) {
      case base::WebUrlOutcome::Parsed:
        EXPECT_EQ(reading.url.href(), c.href);
        EXPECT_EQ(reading.url.host, c.host);
        break;
      case base::WebUrlOutcome::Failure:
        EXPECT_EQ(c.href, std::nullopt);
        break;
      case base::WebUrlOutcome::Unsupported:
        // Not read at all (another scheme, a byte beyond ASCII, a Punycode label): refused, or kept only once
        // trimming left an address that is read.
        EXPECT_TRUE(c.refused || base::read_web_url(*c.base).outcome == base::WebUrlOutcome::Parsed);
        break;
    }
  }
}

class ServiceAddressTest : public testing::CoreTest {};

TEST_F(ServiceAddressTest, EveryReaderKeepsOrRefusesEachVectorAlike) {
  const std::filesystem::path file = data() / "config" / "runtime-config.json";
  for (const AddressCase& c : shared_cases()) {
    SCOPED_TRACE(label(c));
    ASSERT_NE(c.base.has_value(), c.refused.has_value());
    std::filesystem::remove_all(data());

    // The override the page sets: stored in normal form, or refused with its text and nothing stored.
    if (c.base) {
      const records::DesktopRuntimeConfig answer = runtime_config_set({"dev", c.input});
      EXPECT_EQ(answer.apiBaseUrl, *c.base);
      EXPECT_EQ(answer.updateFeedUrl, *c.base + "/api/desktop/update/latest?channel=dev");
      EXPECT_EQ(load_runtime_config_overrides().apiBaseUrlOverride, *c.base);
    } else {
      const std::string_view text = *c.refused == "plain-http" ? kPlainHttpApiBaseText : kInvalidApiBaseText;
      EXPECT_EQ(testing::failure_text([&] { runtime_config_set({"dev", c.input}); }), text);
      EXPECT_FALSE(std::filesystem::exists(file));
    }

    // A stored override written by hand, and a channel's variable: the same address, or none at all.
    const std::string expected = c.base.value_or(std::string(kBuiltInApiBaseStable));
    testing::write_bytes(file, "{\"channel\":\"stable\",\"apiBaseUrlOverride\":" + json::to_compact(c.input) + "}");
    EXPECT_EQ(api_base_url("stable"), expected);
    std::filesystem::remove(file);
    if (c.input.find('\0') == std::string::npos) {  // a variable cannot hold a NUL
      stable_.set(c.input);
      EXPECT_EQ(api_base_url("stable"), expected);
      stable_.set(std::nullopt);
    }
  }
}

TEST_F(ServiceAddressTest, TheNormalFormReadsBackAsItself) {
  for (const AddressCase& c : shared_cases()) {
    if (c.base) {
      EXPECT_EQ(check_api_base_override(*c.base), *c.base) << label(c);
    }
  }
}

}  // namespace
}  // namespace velkor::core
