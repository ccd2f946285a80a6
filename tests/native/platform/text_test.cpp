#include <gtest/gtest.h>

#include "platform/base64.h"
#include "platform/utf8.h"

#include <tuple>
#include <variant>

namespace velkor::platform {
namespace {

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},       {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\0", 3), "//4A"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base64::encode(plain), encoded);
    const auto decoded = base64::decode(encoded);
    ASSERT_TRUE(std::holds_alternative<std::string>(decoded)) << encoded;
    EXPECT_EQ(std::get<std::string>(decoded), plain);
  }
}

TEST(Utf8, TellsWellFormedText) {
  for (std::string_view good : {"", "abc", "ação", "\xF0\x9F\x98\x80", "\xEF\xBF\xBD"}) {
    EXPECT_TRUE(is_valid_utf8(good)) << good;
  }
  for (std::string_view bad : {"\xFF\xFE", "\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\xF4\x90\x80\x80", "a\x80"}) {
    EXPECT_FALSE(is_valid_utf8(bad));
  }
  EXPECT_EQ(utf8_lossy("a\xFF" "b\xE2\x82"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(Utf8, TrimsUnicodeWhiteSpaceOnly) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"  a b  ", "a b"},
      {"\t\n\v\f\r x \r\n", "x"},
      {"\xC2\xA0" "a" "\xE3\x80\x80", "a"},                // U+00A0, U+3000
      {"\xC2\x85\xE2\x80\xA8x\xE2\x80\xAF\xE2\x81\x9F", "x"},  // U+0085, U+2028, U+202F, U+205F
      {"\xE2\x80\x8B" "a", "\xE2\x80\x8B" "a"},            // U+200B is not white space
      {"   ", ""},
      {"\xFF  ", "\xFF"},                                  // ill-formed bytes stay
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(trim_white_space(text), trimmed) << text;
}

TEST(AsciiCase, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(ascii_lower("AUTH/CallBack-Z_9 \xC3\x80\xC3\x87"), "auth/callback-z_9 \xC3\x80\xC3\x87");  // À and Ç stay
  const std::tuple<std::string_view, std::string_view, bool> pairs[] = {
      {"LocalHost", "localhost", true}, {"", "", true},          {"auth", "auth/", false},
      {"\xC3\x80", "\xC3\xA0", false}, {"[", "{", false},        {"@", "`", false},
  };
  for (const auto& [a, b, equal] : pairs) EXPECT_EQ(equals_ignoring_ascii_case(a, b), equal) << a << " " << b;
}

}  // namespace
}  // namespace velkor::platform
