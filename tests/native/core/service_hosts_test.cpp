// The download allow-list's service rows against the built-in service addresses of the runtime
// configuration: the core knows both, so the two lists are held together here.

#include <gtest/gtest.h>

#include <string_view>

#include "core/runtime_config.h"
#include "net/download_url.h"
#include "net/url.h"

namespace velkor::core {
namespace {

TEST(CheckDownloadUrl, TheServiceRowsAreTheHostsOfTheBuiltInAddresses) {
  using net::kDownloadHosts;
  using net::parse_url;
  const std::string_view bases[] = {kBuiltInApiBaseStable, kBuiltInApiBaseBeta, kBuiltInApiBaseDev};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(parse_url(bases[i]).host, kDownloadHosts[5 + i]);
  EXPECT_EQ(parse_url(net::kJavaApiBaseUrl).host, kDownloadHosts[0]);
}

}  // namespace
}  // namespace velkor::core
