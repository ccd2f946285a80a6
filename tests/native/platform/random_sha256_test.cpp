// The system's randomness and SHA-256. Built into the Linux platform suite and the Windows one, since each
// platform has its own implementation behind the same functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>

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

// RFC 4231's test cases 1, 2, 4 and 6 (a key longer than the block is hashed first).
TEST(HmacSha256, KnownMacs) {
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19",
       std::string(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const auto& [key, message, mac] : cases) EXPECT_EQ(hmac_sha256_hex(key, message), mac) << message;
}

}  // namespace
}  // namespace velkor::platform
