// The download allow-list's service rows against the built-in service addresses of the runtime
// configuration: the core knows both, so the two lists are held together here.

#include <gtest/gtest.h>

#include <string_view>

#include "base/web_url.h"
#include "core/runtime_config.h"
#include "net/download_url.h"
#include "net/url.h"
#include "platform/files.h"
#include "records/json.h"

namespace velkor::core {
namespace {

TEST(CheckDownloadUrl, TheServiceRowsAreTheHostsOfTheBuiltInAddresses) {
  using net::kDownloadHosts;
  using net::parse_url;
  const std::string_view bases[] = {kBuiltInApiBaseStable, kBuiltInApiBaseBeta, kBuiltInApiBaseDev};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(parse_url(bases[i]).host, kDownloadHosts[5 + i]);
  EXPECT_EQ(parse_url(net::kJavaApiBaseUrl).host, kDownloadHosts[0]);
}

// The updater requests the feed on the service's address through the RFC 3986 parser: every address kept is
// one it reads, with the host the page reads.
TEST(ServiceAddress, TheRequestParserReadsEveryKeptAddressWithThePagesHost) {
  const json::Value vectors = json::parse(platform::read_file(RULES_FIXTURE_DIR "/service-addresses.json"));
  for (const json::Value& entry : vectors.find("cases")->as_array()) {
    const json::Value* base = entry.find("base");
    if (base == nullptr) continue;
    const std::string feed = base->as_string() + "/api/desktop/update/latest?channel=stable";
    SCOPED_TRACE(feed.substr(0, 80));
    const base::WebUrlReading page = base::read_web_url(feed);
    ASSERT_EQ(page.outcome, base::WebUrlOutcome::Parsed);
    EXPECT_EQ(net::parse_url(feed).host, page.url.host);
  }
}

}  // namespace
}  // namespace velkor::core
