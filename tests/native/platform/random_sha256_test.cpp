// The system's randomness and SHA-256. Built into the Linux platform suite and the Windows one, since each
// platform has its own implementation behind the same functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/random.h"
#include "platform/sha256.h"

namespace velkor::platform {
namespace {

TEST(Randomness, IdentifiersAreVersion4Uuids) {
  const std::string a = random_uuid(), b = random_uuid();
  EXPECT_NE(a, b);
  for (const std::string& id : {a, b}) {
    ASSERT_EQ(id.size(), 36u);
    for (std::size_t i = 0; i < id.size(); ++i) {
      if (i == 8 || i == 13 || i == 18 || i == 23) {
        EXPECT_EQ(id[i], '-');
      } else {
        EXPECT_TRUE((id[i] >= '0' && id[i] <= '9') || (id[i] >= 'a' && id[i] <= 'f')) << id;
      }
    }
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
  }
}

TEST(Randomness, FillsEveryByteAsked) {
  // Two fills of the same buffer: each byte is rewritten (32 equal bytes by chance are out of the question).
  std::array<unsigned char, 32> first{}, second{};
  ASSERT_TRUE(fill_random(first));
  ASSERT_TRUE(fill_random(second));
  EXPECT_NE(first, second);
  std::array<unsigned char, 4096> large{};
  ASSERT_TRUE(fill_random(large));
  EXPECT_FALSE(std::all_of(large.end() - 32, large.end(), [](unsigned char byte) { return byte == 0; }));
  EXPECT_TRUE(fill_random({}));
}

// The FIPS 180-4 examples, and pieces of every size that a stream may bring.
TEST(Sha256, KnownDigestsWholeAndInPieces) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {std::string("\0\xFF", 2), "06eb7d6a69ee19e5fbdf749018d3d2abfa04bcbd1365db312eb86dc7169389b8"},
  };
  for (const auto& [bytes, digest] : cases) {
    EXPECT_EQ(sha256_hex(bytes), digest) << bytes.size();
    for (const std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65536}}) {
      Sha256 hasher;
      for (std::size_t at = 0; at < bytes.size(); at += piece) hasher.update(std::string_view(bytes).substr(at, piece));
      EXPECT_EQ(hasher.finish_hex(), digest) << bytes.size() << " in pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace velkor::platform
