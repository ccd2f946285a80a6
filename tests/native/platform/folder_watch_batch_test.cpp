// The gathering of a folder watch's events into batches, played on a clock of its own: each case is a script of
// events and the batches that a watch's loop, taking each one when it falls due, hands to its listener.
#include "platform/folder_watch_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velkor::platform {
namespace {

using std::chrono::milliseconds;
using Clock = FolderWatchBatch::Clock;

enum class Op { Changed, Written, Closed, Overflowed };

struct Event {
  int at;  // ms
  Op op;
  std::string path;
};

struct Handed {
  int at;  // ms
  std::vector<std::string> paths;
  bool overflow = false;
  bool operator==(const Handed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Handed& handed) {
  out << "{at " << handed.at << (handed.overflow ? ", overflow" : "") << ":";
  for (const auto& path : handed.paths) out << " " << path;
  return out << "}";
}

// Events written to `path` every `step` ms in [from, to].
std::vector<Event> writes(const std::string& path, int from, int to, int step) {
  std::vector<Event> out;
  for (int at = from; at <= to; at += step) out.push_back({at, Op::Written, path});
  return out;
}

std::vector<Event> operator+(std::vector<Event> a, const std::vector<Event>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Runs the script millisecond by millisecond, as the watch's loop would: the events of a moment first, then the
// batch, when one is due.
std::vector<Handed> play(int settle, std::vector<Event> events, int until) {
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
  const Clock::time_point zero{};
  FolderWatchBatch batch{milliseconds(settle)};
  std::vector<Handed> handed;
  std::size_t next = 0;
  for (int ms = 0; ms <= until; ++ms) {
    const Clock::time_point now = zero + milliseconds(ms);
    for (; next < events.size() && events[next].at == ms; ++next) {
      const Event& event = events[next];
      switch (event.op) {
        case Op::Changed:
          batch.changed(event.path, now);
          break;
        case Op::Written:
          batch.written(event.path, now);
          break;
        case Op::Closed:
          batch.closed(event.path, now);
          break;
        case Op::Overflowed:
          batch.overflowed(now);
          break;
      }
    }
    const auto due = batch.due();
    if (!due || now < *due) continue;
    if (auto changes = batch.take(now)) handed.push_back({ms, std::move(changes->paths), changes->overflow});
  }
  EXPECT_EQ(batch.due(), std::nullopt) << "something was left waiting";
  return handed;
}

TEST(FolderWatchBatch, HandsOverWhatSettledOnceAndInByteOrder) {
  struct Case {
    const char* name;
    int settle;
    std::vector<Event> events;
    std::vector<Handed> expected;
  };
  std::vector<Event> stream;
  for (int i = 0; i < 15; ++i) stream.push_back({i * 100, Op::Changed, "f" + std::to_string(100 + i)});
  const std::vector<Case> cases = {
      {"a burst settles into one batch, each path once",
       150,
       {{0, Op::Changed, "b"}, {100, Op::Changed, "a"}, {200, Op::Changed, "b"}, {200, Op::Changed, "B"}},
       {{350, {"B", "a", "b"}}}},
      {"byte order, not letter order",
       150,
       {{0, Op::Changed, "src/main"},
        {0, Op::Changed, "src/main-b"},
        {0, Op::Changed, "src/main/x"},
        {0, Op::Changed, "\xc3\xa9"}},
       {{150, {"src/main", "src/main-b", "src/main/x", "\xc3\xa9"}}}},
      {"a stream that never settles is cut a second after its first event",
       150,
       stream,
       {{1000, {"f100", "f101", "f102", "f103", "f104", "f105", "f106", "f107", "f108", "f109", "f110"}},
        {1550, {"f111", "f112", "f113", "f114"}}}},
      {"without a settle time each moment is a batch",
       0,
       {{0, Op::Changed, "a"}, {0, Op::Changed, "b"}, {5, Op::Changed, "c"}},
       {{0, {"a", "b"}}, {5, {"c"}}}},
      {"a long write is held back past the second and handed over once, when it is closed",
       150,
       writes("big.bin", 0, 1500, 50) + std::vector<Event>{{1520, Op::Closed, "big.bin"}},
       {{1670, {"big.bin"}}}},
      {"what is written beside a long write goes on its way",
       150,
       writes("big.bin", 0, 1500, 50) + std::vector<Event>{{300, Op::Changed, "small"}, {1520, Op::Closed, "big.bin"}},
       {{1000, {"small"}}, {1670, {"big.bin"}}}},
      {"a write that is never closed is handed over when it pauses", 150, writes("log", 0, 400, 50), {{550, {"log"}}}},
      {"a write without a pause is handed over every five seconds",
       150,
       writes("log", 0, 6000, 50),
       {{5000, {"log"}}, {6150, {"log"}}}},
      {"lost events hand over what was gathered, a file being written included",
       150,
       writes("big.bin", 0, 1000, 50) + std::vector<Event>{{20, Op::Changed, "a"}, {1000, Op::Overflowed, ""}},
       {{1000, {"a", "big.bin"}, true}}},
      {"lost events alone are a batch", 150, {{10, Op::Overflowed, ""}}, {{160, {}, true}}},
  };
  for (const auto& c : cases) {
    const int until = c.events.back().at + 6000;
    EXPECT_EQ(play(c.settle, c.events, until), c.expected) << c.name;
  }
}

TEST(FolderWatchBatch, MorePathsThanABatchHoldsSayOverflow) {
  FolderWatchBatch batch{milliseconds(0)};
  const Clock::time_point now{};
  EXPECT_EQ(batch.due(), std::nullopt);
  EXPECT_EQ(batch.take(now), std::nullopt);
  for (std::size_t i = 0; i <= kMaxFolderChanges; ++i) batch.changed("f" + std::to_string(i), now);
  EXPECT_TRUE(batch.has_overflowed());
  const auto changes = batch.take(now);
  ASSERT_TRUE(changes.has_value());
  EXPECT_TRUE(changes->overflow);
  EXPECT_EQ(changes->paths.size(), kMaxFolderChanges);
  // The next batch starts afresh.
  batch.changed("again", now);
  const auto next = batch.take(now);
  ASSERT_TRUE(next.has_value());
  EXPECT_FALSE(next->overflow);
  EXPECT_EQ(next->paths, std::vector<std::string>{"again"});
}

}  // namespace
}  // namespace velkor::platform
