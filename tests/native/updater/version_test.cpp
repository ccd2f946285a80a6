// Version comparison: SemVer precedence, the build-metadata tie-break and the text fallback.

#include <gtest/gtest.h>

#include "updater/version.h"

namespace velkor::updater {
namespace {

TEST(IsNewerVersion, FollowsPrecedenceThenBuildMetadataThenText) {
  struct Case {
    const char* current;
    const char* candidate;
    bool newer;
  };
  const Case cases[] = {
      {"0.6.4", "0.6.4", false},
      {"0.6.4", "v0.6.4", false},
      {"0.6.4", " \t0.6.4\u3000", false},  // Unicode white space around
      {"0.6.4", "vv0.6.4", false},         // every leading lower-case v goes
      {"0.6.4", "0.6.10", true},           // numbers, not text
      {"0.6.10", "0.6.4", false},
      {"0.6.4", "1.0.0", true},
      {"0.7.0", "0.7.0-beta.1", false},
      {"0.7.0-beta.1", "0.7.0", true},
      {"0.7.0-beta.2", "0.7.0-beta.10", true},  // numeric identifiers as numbers
      {"0.7.0-beta.1", "0.7.0-beta.a", true},   // numbers below alphanumerics
      {"0.7.0-alpha", "0.7.0-alpha.1", true},   // the longer list above
      {"0.7.0-beta", "0.7.0-alpha", false},
      {"0.6.4", "0.6.4+1", true},  // build metadata breaks the tie
      {"0.6.4+1", "0.6.4", false},
      {"0.6.4+2", "0.6.4+10", true},
      {"0.6.4+9", "0.6.4+a", true},
      {"0.6.4+a", "0.6.4+a.1", true},
      {"0.6.4+b", "0.6.4+a", false},
      {"0.6.4", "0.7", true},     // not SemVer: the texts differ
      {"0.6.4", "0.6", true},     // ... even downwards
      {"0.6.4", "V0.6.4", true},  // an upper-case V stays, so it does not parse
      {"0.6.4", "01.0.0", true},  // a leading zero does not parse either
      {"0.6.4", " v0.7 ", true},
      {"v0.7", "v0.7", false},  // unparsed, equal after trimming
      {"0.7", " 0.7 ", false},
      {"0.6.4", "0.6.4-", true},                    // an empty pre-release does not parse
      {"0.6.4", "99999999999999999999.0.0", true},  // beyond 64 bits: text fallback
      {"18446744073709551614.0.0", "18446744073709551615.0.0", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_newer_version(c.current, c.candidate), c.newer) << c.current << " -> " << c.candidate;
  }
}

}  // namespace
}  // namespace velkor::updater
