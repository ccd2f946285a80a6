// UTF-8, white space, ASCII case, hexadecimal digits both ways and paths as text.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <tuple>

#include "base/ascii.h"
#include "base/external_links.h"
#include "base/hex.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "support/skip.h"

namespace velkor::base {
namespace {

using namespace std::string_literals;

// An ill-formed lead is measured by how many of its bytes could still begin a valid sequence. E0
// must be followed by A0 to BF, ED by 80 to 9F and F4 by 80 to 8F, so in the overlong, surrogate
// and too-high rows the second byte already fails and the length is 1. In "\xE2\x82(" two bytes
// fit and the "(" does not, so the length is 2 and the bracket is left for the next call.
TEST(Utf8, DecodesOneSequenceOrItsMaximalIllFormedPart) {
  const std::tuple<std::string, std::size_t, char32_t, bool> cases[] = {
      {"a", 1, U'a', true},
      {"\xC3\xA7", 2, U'\u00E7', true},
      {"\xE2\x82\xAC", 3, U'\u20AC', true},
      {"\xF0\x9F\x98\x80", 4, U'\U0001F600', true},
      {"\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF', true},
      {"\xC0\xAF", 1, 0xFFFD, false},          // overlong lead byte
      {"\xE0\x80\x80", 1, 0xFFFD, false},      // overlong three-byte form
      {"\xED\xA0\x80", 1, 0xFFFD, false},      // surrogate
      {"\xF4\x90\x80\x80", 1, 0xFFFD, false},  // above U+10FFFF
      {"\xF0\x9F\x98", 3, 0xFFFD, false},      // cut short: the whole prefix is one fault
      {"\xE2\x82(", 2, 0xFFFD, false},
      {"\x80", 1, 0xFFFD, false},  // a lone continuation byte
      {"\xFF", 1, 0xFFFD, false},
  };
  for (const auto& [bytes, length, code_point, well_formed] : cases) {
    // The end pointer comes from the string's size, so a sequence that is cut short must be
    // recognised by reaching the end and not by a terminator.
    const Utf8Sequence seq = decode_utf8(bytes.data(), bytes.data() + bytes.size());
    EXPECT_EQ(seq.length, length) << bytes;
    EXPECT_EQ(seq.code_point, code_point) << bytes;
    EXPECT_EQ(seq.well_formed, well_formed) << bytes;
  }
  // The offset 1 skips the "x". C3 gives the bits 00011 and A7 the bits 100111, together 0xE7. The
  // static_assert also requires the decoder to stay usable in constant expressions.
  static_assert(decode_utf8_at("x\xC3\xA7", 1).code_point == 0xE7);
}

TEST(Utf8, TellsWellFormedText) {
  // The last entry is U+FFFD itself, which is ordinary well-formed text: finding a replacement
  // character does not make a string invalid.
  for (std::string_view good : {"", "abc", "ação", "\xF0\x9F\x98\x80", "\xEF\xBF\xBD"}) {
    EXPECT_TRUE(is_valid_utf8(good)) << good;
  }
  for (std::string_view bad : {"\xFF\xFE", "\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\xF4\x90\x80\x80", "a\x80"}) {
    EXPECT_FALSE(is_valid_utf8(bad));
  }
  // The literals are split because a hexadecimal escape takes all the hexadecimal digits that
  // follow it, and "b" is one. FF is replaced alone, while the unfinished E2 82 becomes one U+FFFD
  // for both bytes.
  EXPECT_EQ(utf8_lossy("a\xFF"
                       "b\xE2\x82"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

TEST(Utf8, LossyUsesMaximalSubparts) {
  // The number of replacements follows the decoder's lengths. F0 9F 98 is one cut-short prefix and
  // gives one U+FFFD; in ED A0 80 the ED fails alone, then A0 and 80 are each a lone continuation
  // byte, which gives three. A leading byte order mark and CR LF pass through unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {"\xF0\x9F\x98", "\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC3(", "\xEF\xBF\xBD("},
      {"\xEF\xBB\xBFok\r\n", "\xEF\xBB\xBFok\r\n"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"a\xF4\x90\x80\x80", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(utf8_lossy(in), out);
    // This ties the two functions together: the lossy text equals its input exactly when the
    // validator accepts that input.
    EXPECT_EQ(is_valid_utf8(in), in == out);
  }
}

TEST(Utf8, TrimsUnicodeWhiteSpaceOnly) {
  // Trimming works on whole code points, so the bytes of U+00A0 or U+3000 go together or not at
  // all. An ill-formed byte counts as text and stops the trim: "x \xA0" also keeps the space
  // before its last byte.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"  a b  ", "a b"},
      {"\t\n\v\f\r x \r\n", "x"},
      {"\xC2\xA0"
       "a"
       "\xE3\x80\x80",
       "a"},                                                   // U+00A0, U+3000
      {"\xC2\x85\xE2\x80\xA8x\xE2\x80\xAF\xE2\x81\x9F", "x"},  // U+0085, U+2028, U+202F, U+205F
      {" \t\n\v\f\rx y\xC2\x85\xC2\xA0\xE1\x9A\x80\xE2\x80\x8A\xE2\x80\xA8\xE2\x80\xAF\xE3\x80\x80", "x y"},
      {"\xE2\x80\x8B"
       "a",
       "\xE2\x80\x8B"
       "a"},  // U+200B is not white space
      {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},
      {"   ", ""},
      {"", ""},
      {"\xFF  ", "\xFF"},  // ill-formed bytes stay
      {"\xFF ", "\xFF"},
      {"  \x80", "\x80"},
      {"x \xA0", "x \xA0"},  // a stray continuation byte is not U+00A0
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(trim_white_space(text), trimmed) << text;
  static_assert(trim_white_space(" a ") == "a");
}

TEST(Utf8, TrimsWhiteSpaceAtTheEndOnly) {
  // The same white space as in the two-sided trim, but nothing at the front may move, not even a
  // line break or U+00A0. Text made only of white space still becomes empty.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"  a b  ", "  a b"},
      {"\r\n  log line\r\n\t", "\r\n  log line"},
      {"\xC2\xA0"
       "a"
       "\xE3\x80\x80\xC2\x85",
       "\xC2\xA0"
       "a"},                               // U+3000 and U+0085 at the end go, U+00A0 at the start stays
      {"a\xE2\x80\x8B", "a\xE2\x80\x8B"},  // U+200B is not white space
      {" \t\r\n", ""},
      {"", ""},
      {"x \xA0", "x \xA0"},  // a stray continuation byte is not U+00A0
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(trim_white_space_end(text), trimmed) << text;
  static_assert(trim_white_space_end(" a ") == " a");
}

TEST(AsciiCase, FoldsOnlyAsciiLetters) {
  // À is C3 80 and à is C3 A0, so folding bytes outside ASCII would change one letter into another
  // or break the sequence.
  EXPECT_EQ(ascii_lower("AUTH/CallBack-Z_9 \xC3\x80\xC3\x87"), "auth/callback-z_9 \xC3\x80\xC3\x87");  // À and Ç stay
  const std::tuple<std::string_view, std::string_view, bool> pairs[] = {
      {"LocalHost", "localhost", true}, {"", "", true},    {"auth", "auth/", false},
      {"\xC3\x80", "\xC3\xA0", false},  {"[", "{", false}, {"@", "`", false},
  };
  // "[" and "{", like "@" and "`", differ only by 0x20, the same bit as the two cases of a letter.
  // They must compare unequal, so the comparison can't ignore that bit without first checking for
  // a letter. "auth" against "auth/" shows that a shared prefix is not enough.
  for (const auto& [a, b, equal] : pairs) EXPECT_EQ(ascii_iequals(a, b), equal) << a << " " << b;
}

TEST(AsciiCase, ClassesAtTheirEdges) {
  // The neighbours of each range: '@' '[' '`' '{' '/' ':' and a UTF-8 byte.
  const std::tuple<char, bool, bool, bool> cases[] = {
      {'A', true, false, false},    {'Z', true, false, false}, {'a', true, false, false}, {'z', true, false, false},
      {'0', false, true, false},    {'9', false, true, false}, {'@', false, false, true}, {'[', false, false, true},
      {'`', false, false, true},    {'{', false, false, true}, {'/', false, false, true}, {':', false, false, true},
      {'\xC3', false, false, true},
  };
  for (const auto& [c, alpha, digit, neither] : cases) {
    EXPECT_EQ(ascii_is_alpha(c), alpha) << c;
    EXPECT_EQ(ascii_is_digit(c), digit) << c;
    // In each row exactly one of the three flags is set, so "not neither" means a letter or a
    // digit.
    EXPECT_EQ(ascii_is_alnum(c), !neither) << c;
  }
  static_assert(ascii_upper('q') == 'Q' && ascii_upper('[') == '[' && ascii_lower('@') == '@');
}

TEST(Hex, DigitValues) {
  // The -1 rows are the direct neighbours of the three digit ranges, where a bound that is off by
  // one would show.
  const std::pair<char, int> cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
                                        {'g', -1}, {'G', -1}, {'/', -1}, {':', -1}, {'`', -1}, {'@', -1}};
  for (const auto& [c, value] : cases) EXPECT_EQ(hex_digit_value(c), value) << c;
}

TEST(Hex, EncodesLowerCaseTwoDigitsAByte) {
  // The "\x00"s row needs its suffix: built from a plain literal, the string would end at the NUL
  // and be empty.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"\x00"s, "00"},
      {"\x0F\xF0", "0ff0"},
      {"\x7F\x80\xFF", "7f80ff"},
      {"\x01\x23\x45\x67\x89\xAB\xCD\xEF", "0123456789abcdef"},
      {"Az", "417a"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(hex_encode(bytes), text) << text;
    std::span<const unsigned char> raw(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    EXPECT_EQ(hex_encode(raw), text) << text;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Reads the digits back: text[i] belongs to byte i / 2, the high half when i is even and the
      // low half when it is odd. For "Az", the 0x41 of "A" gives 4 at i = 0 and 1 at i = 1.
      EXPECT_EQ(hex_digit_value(text[i]), (static_cast<unsigned char>(bytes[i / 2]) >> (i % 2 ? 0 : 4)) & 0x0F);
    }
  }
  // A digit takes the low four bits only; percent-encoding's digits are upper-case.
  static_assert(hex_digit(0x3A) == 'a' && hex_digit(0x10) == '0' && hex_digit(9) == '9');
  static_assert(hex_digit_upper(0xC) == 'C' && hex_digit_upper(0x1F) == 'F' && hex_digit_upper(7) == '7');
  std::string out = "%";
  // Appending keeps what the string already holds, here the percent sign.
  append_hex(out, 0xE9);
  EXPECT_EQ(out, "%e9");
}

// On Linux a path is its bytes: text names them unchanged, and a path's text replaces only the bytes that
// are no UTF-8 (one U+FFFD for each maximal ill-formed part).
TEST(PathText, PathsAndTheirUtf8Text) {
  // The preprocessor guard is needed beside the skip: on Windows native() is a wide string, which
  // does not compare with the std::string below.
  VELKOR_SKIP_ON_WINDOWS("a Windows path is UTF-16, not bytes");
#ifndef _WIN32
  const std::pair<std::string, std::string> cases[] = {
      {"/tmp/mods/a b", "/tmp/mods/a b"},
      {"/tmp/ação/\xF0\x9F\x98\x80", "/tmp/ação/\xF0\x9F\x98\x80"},
      {"/tmp/a\xFF\xC3(b", "/tmp/a\xEF\xBF\xBD\xEF\xBF\xBD(b"},
      {"C:\\Meus Mods\\x", "C:\\Meus Mods\\x"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(path_text(std::filesystem::path(bytes)), text) << bytes;
    // This direction replaces nothing, so the row with FF keeps its original bytes in the path
    // although its displayed text has U+FFFD. The text of such a path therefore can't be used to
    // find the file again.
    EXPECT_EQ(text_path(bytes).native(), bytes) << bytes;
  }
#endif
}

TEST(ExternalLinks, SchemesWithoutRegardToAsciiCase) {
  // The name must match in full and come without its colon: "http:", "tels" and "htt" are all
  // refused.
  const std::pair<std::string_view, bool> cases[] = {
      {"http", true}, {"HTTPS", true},  {"MailTo", true}, {"tel", true},   {"file", false}, {"javascript", false},
      {"", false},    {"http:", false}, {"ftp", false},   {"tels", false}, {"htt", false},
  };
  for (const auto& [scheme, external] : cases) EXPECT_EQ(is_external_link_scheme(scheme), external) << scheme;
}

// The window's rule: the scheme as written, so an upper-case "HTTPS" stays inside.
TEST(ExternalLinks, WindowSchemesAsWritten) {
  // The same four schemes as above are accepted, but only in lower case.
  const std::pair<std::string_view, bool> cases[] = {
      {"http", true},    {"https", true}, {"mailto", true}, {"tel", true}, {"HTTPS", false},  {"Http", false},
      {"MailTo", false}, {"TEL", false},  {"file", false},  {"", false},   {"https:", false}, {"ftp", false},
  };
  for (const auto& [scheme, external] : cases) {
    EXPECT_EQ(is_external_link_scheme_as_written(scheme), external) << scheme;
  }
}

}  // namespace
}  // namespace velkor::base
