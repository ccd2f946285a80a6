// Requests in pieces in the web process: each bound to its own id, kept apart from the others, and whatever
// does not fit the request it names refused without changing any request.

#include "shell/gtk/piece_joiner.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velkor::shell {
namespace {

// What a sealed memory file holds; closes it.
std::optional<std::string> read_sealed(int fd) {
  if (fd < 0) return std::nullopt;
  const std::optional<platform::SealedMapping> mapping = platform::map_sealed_memory_file(fd);
  if (!mapping) return std::nullopt;
  std::string text(static_cast<const char*>(mapping->address), mapping->size);
  platform::unmap_sealed_memory(*mapping);
  return text;
}

std::string piece(std::string_view id, int number, std::string_view text) {
  return std::string(id) + ":" + std::to_string(number) + ":" + std::string(text);
}

TEST(PieceJoiner, RequestsInterleavedPieceByPieceEachJoinToTheirOwnText) {
  PieceJoiner<> joiner;
  ASSERT_TRUE(joiner.begin("save1"));
  ASSERT_TRUE(joiner.begin("b7k"));
  EXPECT_TRUE(joiner.piece(piece("save1", 1, R"({"kind":"invoke","args":")")));
  EXPECT_TRUE(joiner.piece(piece("b7k", 1, "[1,")));
  // A piece's text may hold colons and digits of its own: only the header is read.
  EXPECT_TRUE(joiner.piece(piece("save1", 2, "a:1:b")));
  EXPECT_EQ(read_sealed(joiner.end(piece("b7k", 2, "2]"))), "[1,2]");
  EXPECT_EQ(read_sealed(joiner.end(piece("save1", 3, R"("},"id":4})"))), R"({"kind":"invoke","args":"a:1:b"},"id":4})");
  EXPECT_EQ(joiner.open_requests(), 0u);
}

// Each case: the events a stray sender dispatches in the middle of a real request; none of them may be
// taken, and the real request must still join to its whole text.
TEST(PieceJoiner, StrayEventsAreRefusedAndTheRequestInFlightJoinsWhole) {
  struct Stray {
    const char* what;
    std::vector<std::pair<char, std::string>> events;  // 'b'egin, 'p'iece or 'e'nd, with the event's text
  };
  const std::vector<Stray> cases = {
      {"a second begin of the id in flight", {{'b', "real"}}},
      {"a piece of an unknown id", {{'p', piece("other", 1, "x")}}},
      {"an end of an unknown id", {{'e', piece("other", 1, "x")}}},
      {"a piece that repeats the last number", {{'p', piece("real", 1, "x")}}},
      {"a piece that skips a number", {{'p', piece("real", 3, "x")}}},
      {"a piece numbered 0", {{'p', piece("real", 0, "x")}}},
      {"a piece without a header", {{'p', "real"}, {'p', "x"}, {'e', ""}}},
      {"a header without a number", {{'p', "real::x"}, {'e', "real:x:"}}},
      {"an id of other characters", {{'b', "Real"}, {'b', "a b"}, {'b', ""}, {'b', std::string(65, 'a')}}},
  };
  for (const Stray& stray : cases) {
    SCOPED_TRACE(stray.what);
    PieceJoiner<> joiner;
    ASSERT_TRUE(joiner.begin("real"));
    ASSERT_TRUE(joiner.piece(piece("real", 1, "[\"one\",")));
    for (const auto& [kind, text] : stray.events) {
      const bool taken = kind == 'b' ? joiner.begin(text) : kind == 'p' ? joiner.piece(text) : joiner.end(text) >= 0;
      EXPECT_FALSE(taken) << kind << " " << text;
    }
    ASSERT_TRUE(joiner.piece(piece("real", 2, "\"two\",")));
    EXPECT_EQ(read_sealed(joiner.end(piece("real", 3, "\"three\"]"))), R"(["one","two","three"])");
  }
}

TEST(PieceJoiner, ARequestTakesNothingAfterItsEndAndAStrayBeginHoldsNoOtherUp) {
  PieceJoiner<> joiner;
  // A begin that is never ended (another world's) does not stand in the way of the requests after it.
  ASSERT_TRUE(joiner.begin("stray"));
  ASSERT_TRUE(joiner.begin("real"));
  EXPECT_EQ(read_sealed(joiner.end(piece("real", 1, "{}"))), "{}");
  EXPECT_FALSE(joiner.piece(piece("real", 2, "more")));
  EXPECT_EQ(joiner.end(piece("real", 2, "more")), -1);
  EXPECT_EQ(joiner.open_requests(), 1u);

  // Open requests are bounded; once a place is free again a begin is taken.
  for (std::size_t i = 1; i < kMostOpenPiecedRequests; ++i) ASSERT_TRUE(joiner.begin("s" + std::to_string(i)));
  EXPECT_FALSE(joiner.begin("onemore"));
  EXPECT_EQ(read_sealed(joiner.end(piece("stray", 1, ""))), "");
  EXPECT_TRUE(joiner.begin("onemore"));

  // A new document drops what the one before left open.
  joiner.clear();
  EXPECT_EQ(joiner.open_requests(), 0u);
  EXPECT_FALSE(joiner.piece(piece("onemore", 1, "x")));
}

// Memory files that fail to be made or written when told to: a failure ends only its own request.
struct FailingFiles {
  static inline bool make_fails = false;
  static inline int write_fails_for = -1;
  static inline std::map<int, std::string> files;
  static inline int next = 100;
  static inline std::vector<int> closed;

  static int make() {
    if (make_fails) return -1;
    files[next] = "";
    return next++;
  }
  static bool write(int fd, const char* data, std::size_t size) {
    if (fd == write_fails_for) return false;
    files[fd].append(data, size);
    return true;
  }
  static bool seal(int) { return true; }
  static void close(int fd) { closed.push_back(fd); }
};

TEST(PieceJoiner, AMemoryFileThatFailsEndsOnlyItsOwnRequest) {
  PieceJoiner<FailingFiles> joiner;
  FailingFiles::make_fails = true;
  EXPECT_FALSE(joiner.begin("a"));
  FailingFiles::make_fails = false;
  ASSERT_TRUE(joiner.begin("a"));
  ASSERT_TRUE(joiner.begin("b"));
  const int a = FailingFiles::next - 2;
  const int b = FailingFiles::next - 1;
  FailingFiles::write_fails_for = a;
  EXPECT_FALSE(joiner.piece(piece("a", 1, "x")));
  EXPECT_EQ(FailingFiles::closed, std::vector<int>{a});
  EXPECT_FALSE(joiner.piece(piece("a", 2, "y")));  // the request has ended
  EXPECT_TRUE(joiner.piece(piece("b", 1, "x")));
  EXPECT_EQ(joiner.end(piece("b", 2, "y")), b);
  EXPECT_EQ(FailingFiles::files[b], "xy");
}

}  // namespace
}  // namespace velkor::shell
