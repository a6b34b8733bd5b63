#include "platform/terminal/key_reader.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/devices/keyboard.h"
#include "tests/terminal/key_names.h"

namespace {

using key_names::Ext;
using key_names::kDropped;
using key_names::Key;
using key_names::Names;
using platform::PcKey;
using namespace platform;  // the key code names

// Input that came at given times, then time running on; the keys KeyReader gives.
struct Arrival {
  double ms;
  std::string bytes;
};
std::vector<Key> ReadArrivals(const std::vector<Arrival>& arrivals) {
  platform::terminal::KeyReader reader;
  std::vector<PcKey> keys;
  for (const Arrival& a : arrivals) platform::terminal::ReadBytes(reader, a.bytes, a.ms, keys);
  // Time runs on to each deadline, as the wait for a key does.
  for (int i = 0; i < 10; ++i) {
    const double deadline = platform::terminal::ReaderDeadline(reader);
    if (deadline == std::numeric_limits<double>::infinity()) break;
    platform::terminal::ReadTime(reader, deadline, keys);
  }
  EXPECT_EQ(platform::terminal::ReaderDeadline(reader), std::numeric_limits<double>::infinity());
  return Names(keys);
}

TEST(KeyReader, OnlyKeysTypedAloneAct) {
  const std::string lines = [] {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "41\r";
    return text;
  }();
  struct ReaderCase {
    const char* name;
    std::vector<Arrival> arrivals;
    std::vector<Key> keys;
  };
  const ReaderCase cases[] = {
      {"keys typed 100 ms apart", {{0, "4"}, {100, "1"}, {200, "\r"}}, {"4", "1", "\r"}},
      {"a held arrow repeating every 25 ms",
       {{0, "\x1bOB"}, {25, "\x1bOB"}, {50, "\x1bOB"}},
       {Ext(kKeyDown), Ext(kKeyDown), Ext(kKeyDown)}},
      {"a lone Esc, Alt-Q", {{0, "\x1b"}, {100, "\x1bq"}}, {"\x1b", Ext(kKeyAltQ)}},
      {"two keys in one read", {{0, "41"}}, {kDropped}},
      {"keys 2 ms apart, one a read", {{0, "4"}, {2, "1"}, {4, "\r"}}, {kDropped}},
      {"3, F and Enter 5 to 14 ms apart", {{0, "3"}, {5, "F"}, {19, "\r"}}, {kDropped}},
      {"a paste in 3 KB pieces every 10 ms, then a typed key",
       {{0, lines.substr(0, 1000)},
        {10, lines.substr(1000, 1000)},
        {20, lines.substr(2000)},
        {200, "4"}},
       {kDropped, "4"}},
      {"a key typed 14 ms after a paste joins it", {{0, "41\r"}, {14, "4"}}, {kDropped}},
      {"a bracketed paste of one key", {{0, "\x1b[200~4\x1b[201~"}}, {kDropped}},
      {"a bracketed paste whose end comes 500 ms later",
       {{0, "\x1b[200~41\r"}, {500, "41\r\x1b[201~"}, {700, "5"}},
       {kDropped, "5"}},
      {"a bracketed paste whose end is lost gives the keys back after its quiet time",
       {{0, "\x1b[200~41"}, {1100, "5"}},
       {kDropped, "5"}},
      // A split key's rest is dropped however late it comes within the bound: 2 s after the
      // wait for the Esc ran out.
      {"Ctrl-Left split for 60 ms", {{0, "\x1b[1;5"}, {60, "D"}, {200, "\r"}}, {"\r"}},
      {"A, then an Up split after Esc [ for 100 ms",
       {{0, "A"}, {100, "\x1b["}, {200, "A"}, {300, "\r"}},
       {"A", "\r"}},
      {"Right split after Esc [ for 1100 ms", {{0, "\x1b["}, {1100, "C"}, {1200, "\r"}}, {"\r"}},
      {"SS3 Left split after Esc O for 1100 ms", {{0, "\x1bO"}, {1100, "D"}}, {}},
      {"Ctrl-Right split after five bytes for 1100 ms", {{0, "\x1b[1;5"}, {1100, "C"}}, {}},
      {"an arrow split after its Esc: the Esc acts, the rest does not",
       {{0, "\x1b"}, {100, "["}, {1000, "A"}},
       {"\x1b"}},
      {"Esc, then a letter typed after it", {{0, "\x1b"}, {100, "u"}}, {"\x1b", "u"}},
      {"a split sequence's rest later than the bound is typed",
       {{0, "\x1b[1;5"}, {2100, "D"}},
       {"D"}},
      {"a sequence that never ends gives the keyboard back",
       {{0, "\x1b[1"}, {100, "1"}, {400, "2"}, {2100, "3"}},
       {"3"}},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadArrivals(c.arrivals), c.keys);
  }
}

TEST(KeyReader, ALoneKeyWaitsOutTheRunGapAndDropRunDropsIt) {
  platform::terminal::KeyReader reader;
  std::vector<PcKey> keys;
  platform::terminal::ReadBytes(reader, "4", 0, keys);
  platform::terminal::ReadTime(reader, platform::terminal::kRunGapMs - 1, keys);
  EXPECT_TRUE(keys.empty());
  platform::terminal::ReadTime(reader, platform::terminal::kRunGapMs, keys);
  EXPECT_EQ(Names(keys), std::vector<Key>{"4"});
  // A key that came before the key reader was called is dropped with its run.
  keys.clear();
  platform::terminal::ReadBytes(reader, "5", 100, keys);
  platform::terminal::DropRun(reader);
  platform::terminal::ReadTime(reader, 200, keys);
  EXPECT_TRUE(keys.empty());
  // The start of a sequence stays: the key it completes acts.
  platform::terminal::ReadBytes(reader, "\x1b[", 300, keys);
  platform::terminal::DropRun(reader);
  platform::terminal::ReadBytes(reader, "A", 301, keys);
  platform::terminal::ReadTime(reader, 400, keys);
  EXPECT_EQ(Names(keys), std::vector<Key>{Ext(kKeyUp)});
}

// Keys read before the key reader was called are dropped without a note; a held arrow whose
// repeat such a drop caught goes on moving, while any other run stays dropped, and a key that
// joins it after the call is told.
TEST(KeyReader, ADropBeforeTheCallIsSilentAndAHeldArrowGoesOn) {
  using platform::terminal::ReadBytes;
  for (const bool atOnce : {true, false}) {
    SCOPED_TRACE(atOnce ? "arrows only move" : "value entry");
    platform::terminal::KeyReader reader;
    reader.cursorKeysAtOnce = atOnce;
    std::vector<PcKey> keys;
    ReadBytes(reader, "\x1b[B", 0, keys);
    std::vector<PcKey> beforeTheCall;
    ReadBytes(reader, "\x1b[B", 10, beforeTheCall);
    platform::terminal::DropRun(reader);
    ReadBytes(reader, "\x1b[B", 20, keys);
    platform::terminal::ReadTime(reader, 100, keys);
    EXPECT_EQ(Names(keys), atOnce ? (std::vector<Key>{Ext(kKeyDown), Ext(kKeyDown)})
                                  : (std::vector<Key>{kDropped}));
    keys.clear();
    ReadBytes(reader, "4", 200, keys);
    platform::terminal::DropRun(reader);
    ReadBytes(reader, "1", 210, keys);
    platform::terminal::ReadTime(reader, 300, keys);
    EXPECT_EQ(Names(keys), std::vector<Key>{kDropped});
  }
}

// Where the arrows only move, the first arrow or Alt-Q of each read is given as it comes (the time
// of its read) while its run holds nothing else, and the rest of the read is dropped; every other
// key still waits for the end of its run. Each key given is named with the time it was given.
struct Given {
  double ms;
  Key key;
  bool operator==(const Given&) const = default;
};
std::vector<Given> ReadArrivalsArrowsOnlyMove(const std::vector<Arrival>& arrivals) {
  platform::terminal::KeyReader reader;
  reader.cursorKeysAtOnce = true;
  std::vector<Given> given;
  auto take = [&given](double ms, const std::vector<PcKey>& keys) {
    for (const Key& key : Names(keys)) given.push_back({ms, key});
  };
  for (const Arrival& a : arrivals) {
    std::vector<PcKey> keys;
    platform::terminal::ReadBytes(reader, a.bytes, a.ms, keys);
    take(a.ms, keys);
    // Between reads time runs on to each deadline before the next read.
    for (double deadline = platform::terminal::ReaderDeadline(reader);
         &a != &arrivals.back() && deadline < (&a + 1)->ms;
         deadline = platform::terminal::ReaderDeadline(reader)) {
      keys.clear();
      platform::terminal::ReadTime(reader, deadline, keys);
      take(deadline, keys);
    }
  }
  for (int i = 0; i < 10; ++i) {
    const double deadline = platform::terminal::ReaderDeadline(reader);
    if (deadline == std::numeric_limits<double>::infinity()) break;
    std::vector<PcKey> keys;
    platform::terminal::ReadTime(reader, deadline, keys);
    take(deadline, keys);
  }
  EXPECT_EQ(platform::terminal::ReaderDeadline(reader), std::numeric_limits<double>::infinity());
  return given;
}

TEST(KeyReader, WhereArrowsOnlyMoveTheyActAtOnce) {
  constexpr double kGap = platform::terminal::kRunGapMs;
  struct AtOnceCase {
    const char* name;
    std::vector<Arrival> arrivals;
    std::vector<Given> given;
  };
  const AtOnceCase cases[] = {
      {"an arrow alone", {{0, "\x1b[C"}}, {{0, Ext(kKeyRight)}}},
      {"Alt-Q alone", {{0, "\x1bq"}}, {{0, Ext(kKeyAltQ)}}},
      {"a held arrow repeating every 25 ms",
       {{0, "\x1bOB"}, {25, "\x1bOB"}, {50, "\x1bOB"}},
       {{0, Ext(kKeyDown)}, {25, Ext(kKeyDown)}, {50, Ext(kKeyDown)}}},
      {"an arrow split over two reads acts once whole",
       {{0, "\x1b["}, {2, "A"}},
       {{2, Ext(kKeyUp)}}},
      {"an arrow and a digit in one read", {{0, "\x1b[C4"}}, {{0, kDropped}}},
      {"an arrow, then a paste 5 ms later: only the arrow",
       {{0, "\x1b[D"}, {5, "41\r41\r"}, {10, "\x1b[D"}, {100, "4"}},
       {{0, Ext(kKeyLeft)}, {5, kDropped}, {100 + kGap, "4"}}},
      {"a held arrow repeating every 10 ms moves on every repeat",
       {{0, "\x1b[D"}, {10, "\x1b[D"}, {20, "\x1b[D"}, {30, "\x1b[D"}},
       {{0, Ext(kKeyLeft)}, {10, Ext(kKeyLeft)}, {20, Ext(kKeyLeft)}, {30, Ext(kKeyLeft)}}},
      {"three arrows in one read move once", {{0, "\x1b[A\x1bOA\x1b[A"}}, {{0, Ext(kKeyUp)}}},
      {"arrows and Alt-Q in one read: the first acts",
       {{0, "\x1b[B\x1bq"}, {5, "\x1bq\x1b[B"}},
       {{0, Ext(kKeyDown)}, {5, Ext(kKeyAltQ)}}},
      {"a digit and Enter still wait for the end of their run",
       {{0, "4"}, {100, "\r"}},
       {{kGap, "4"}, {100 + kGap, "\r"}}},
      {"a digit, then an arrow 5 ms later: the run is dropped",
       {{0, "4"}, {5, "\x1b[C"}},
       {{5, kDropped}}},
      {"an arrow, then a digit 5 ms later, then arrows: only the first arrow",
       {{0, "\x1b[C"}, {5, "4"}, {10, "\x1b[C"}},
       {{0, Ext(kKeyRight)}, {5, kDropped}}},
      {"an arrow in a bracketed paste", {{0, "\x1b[200~\x1b[C\x1b[201~"}}, {{0, kDropped}}},
  };
  for (const AtOnceCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadArrivalsArrowsOnlyMove(c.arrivals), c.given);
  }
}

}  // namespace
