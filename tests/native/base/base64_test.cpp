// Strict Base64 with its fixed failure texts.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "base/base64.h"

namespace velkor::base {
namespace {

using namespace std::string_literals;

std::string decoded(std::string_view text) {
  auto result = base64::decode(text);
  if (auto* error = std::get_if<base64::DecodeError>(&result)) return "error: " + error->text;
  return std::get<std::string>(result);
}

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\0", 3), "//4A"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base64::encode(plain), encoded);
    const auto result = base64::decode(encoded);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << encoded;
    EXPECT_EQ(std::get<std::string>(result), plain);
  }
}

TEST(Base64, DecodesCanonicalText) {
  EXPECT_EQ(decoded(""), "");
  EXPECT_EQ(decoded("AAEC"), "\x00\x01\x02"s);
  EXPECT_EQ(decoded("AAE="), "\x00\x01"s);
  EXPECT_EQ(decoded("AA=="), "\x00"s);
  EXPECT_EQ(decoded("/w=="), "\xff");
  EXPECT_EQ(decoded("TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu"), "Many hands make light work.");
}

TEST(Base64, RefusesWithTheDecoderText) {
  const std::pair<const char*, const char*> cases[] = {
      {"AAE", "Invalid padding"},
      {"AA=", "Invalid padding"},
      {"AAAAAA", "Invalid padding"},
      {"data:xyz", "Invalid symbol 58, offset 4."},
      {"AAAAA", "Invalid input length: 5"},
      {"A", "Invalid input length: 1"},
      {"AB==", "Invalid last symbol 66, offset 1."},
      {"AAF=", "Invalid last symbol 70, offset 2."},
      {"AA-C", "Invalid symbol 45, offset 2."},
      {"AA_C", "Invalid symbol 95, offset 2."},
      {"AA EC", "Invalid symbol 32, offset 2."},
      {"AA=C", "Invalid symbol 61, offset 2."},
      {"=", "Invalid symbol 61, offset 0."},
      {"A===", "Invalid symbol 61, offset 1."},
      {"AAAA====", "Invalid symbol 61, offset 4."},
      {"AA==AAAA", "Invalid symbol 61, offset 2."},
      {"AAAA\nAAAA", "Invalid symbol 10, offset 4."},
      // A dangling last byte outside the alphabet is reported before earlier faults.
      {"?AAA\n", "Invalid symbol 10, offset 4."},
      {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA*", "Invalid symbol 42, offset 39."},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(decoded(text), "error: "s + expected) << text;
}

TEST(Base64, RoundTripsEveryLength) {
  std::string bytes;
  for (int n = 0; n < 300; ++n) {
    const std::string text = base64::encode(bytes);
    EXPECT_EQ(text.size() % 4, 0u);
    ASSERT_EQ(decoded(text), bytes) << n;
    bytes.push_back(static_cast<char>((n * 37 + 11) & 0xFF));
  }
}

}  // namespace
}  // namespace velkor::base
