#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace {

using platform::terminal::KeyDecoder;
using platform::terminal::PcKey;
using namespace platform;  // the key code names

PcKey Ext(int code) {
  return platform::ExtendedKey(code);
}

std::vector<PcKey> Decode(KeyDecoder& decoder, const std::string& bytes) {
  std::vector<PcKey> keys;
  platform::terminal::DecodeBytes(decoder, bytes, keys);
  return keys;
}

// Decodes bytes as one burst and then lets the escape wait run out.
std::vector<PcKey> DecodeAll(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<PcKey> keys = Decode(decoder, bytes);
  platform::terminal::DecodeTimeout(decoder, keys);
  return keys;
}

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<PcKey> keys;
};

TEST(KeyDecoder, MapsTerminalKeysToPcCodes) {
  const KeyCase cases[] = {
      {"arrows, normal mode",
       "\x1b[A\x1b[B\x1b[D\x1b[C",
       {Ext(kKeyUp), Ext(kKeyDown), Ext(kKeyLeft), Ext(kKeyRight)}},
      {"arrows, application mode",
       "\x1bOA\x1bOB\x1bOD\x1bOC",
       {Ext(kKeyUp), Ext(kKeyDown), Ext(kKeyLeft), Ext(kKeyRight)}},
      {"home end, both forms",
       "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {Ext(kKeyHome), Ext(kKeyEnd), Ext(kKeyHome), Ext(kKeyEnd), Ext(kKeyHome), Ext(kKeyEnd),
        Ext(kKeyHome), Ext(kKeyEnd)}},
      {"insert delete pages",
       "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {Ext(kKeyInsert), Ext(kKeyDelete), Ext(kKeyPageUp), Ext(kKeyPageDown)}},
      {"shift-tab", "\x1b[Z", {Ext(kKeyShiftTab)}},
      {"F1-F4 SS3, F5 F10 F11 F12",
       "\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[23~\x1b[24~",
       {Ext(kKeyF1), Ext(62), Ext(63), Ext(kKeyF10), Ext(kKeyF11), Ext(kKeyF12)}},
      {"linux console F1 F5", "\x1b[[A\x1b[[E", {Ext(kKeyF1), Ext(63)}},
      {"shift ctrl alt F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {Ext(84), Ext(94), Ext(104)}},
      {"shift ctrl alt F10", "\x1b[21;2~\x1b[21;5~\x1b[21;3~", {Ext(93), Ext(103), Ext(113)}},
      {"ctrl with the cursor block",
       "\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~",
       {Ext(kKeyCtrlLeft), Ext(kKeyCtrlRight), Ext(kKeyCtrlHome), Ext(kKeyCtrlEnd),
        Ext(kKeyCtrlPageUp), Ext(kKeyCtrlPageDown)}},
      {"rxvt ctrl arrows and ctrl page up",
       "\x1bOd\x1bOc\x1b[5^",
       {Ext(kKeyCtrlLeft), Ext(kKeyCtrlRight), Ext(kKeyCtrlPageUp)}},
      {"shift arrow is the arrow", "\x1b[1;2A", {Ext(kKeyUp)}},
      {"alt letters, both cases",
       "\x1bq\x1bQ\x1b"
       "a\x1bm\x1bP",
       {Ext(kKeyAltQ), Ext(kKeyAltQ), Ext(30), Ext(50), Ext(25)}},
      {"alt digits",
       "\x1b"
       "1\x1b"
       "9\x1b"
       "0",
       {Ext(120), Ext(128), Ext(129)}},
      {"enter, keypad enter", "\r\x1bOM", {"\r", "\r"}},
      {"backspace as 127 and as 8", "\x7f\x08", {"\x08", "\x08"}},
      {"tab, ctrl letters", "\t\x01\x03\x1a", {"\t", "\x01", "\x03", "\x1a"}},
      {"ctrl-@", std::string(1, '\0'), {Ext(3)}},
      {"keypad digits in application mode", "\x1bOx\x1bOp", {"8", "0"}},
      {"esc twice", "\x1b\x1b", {"\x1b", "\x1b"}},
      {"esc before a control key stays two keys", "\x1b\x01", {"\x1b", "\x01"}},
      {"utf-8 letter of the code page", "\xc3\xa9", {"\x82"}},
      {"utf-8 character outside the code page",
       "\xe2\x82\xac"
       "a",
       {"a"}},
      {"unknown sequences vanish whole", "\x1b[99~\x1b[?1;2cX\x1b[1;5P", {"X", Ext(94)}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeAll(c.bytes), c.keys);
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeout) {
  KeyDecoder decoder;
  EXPECT_TRUE(Decode(decoder, "\x1b").empty());
  EXPECT_TRUE(platform::terminal::DecoderPending(decoder));
  std::vector<PcKey> keys;
  platform::terminal::DecodeTimeout(decoder, keys);
  EXPECT_EQ(keys, std::vector<PcKey>{"\x1b"});
  EXPECT_FALSE(platform::terminal::DecoderPending(decoder));
  // A q that comes after the wait is a plain q, not Alt-Q.
  EXPECT_EQ(Decode(decoder, "q"), std::vector<PcKey>{"q"});
}

TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder;
  EXPECT_TRUE(Decode(decoder, "\x1b").empty());
  EXPECT_TRUE(Decode(decoder, "[1;").empty());
  EXPECT_EQ(Decode(decoder, "5C"), std::vector<PcKey>{Ext(kKeyCtrlRight)});
  EXPECT_TRUE(Decode(decoder, "\xc3").empty());
  EXPECT_EQ(Decode(decoder, "\xa9"), std::vector<PcKey>{"\x82"});
}

// Decodes bytes in reads cut at the given points, with no timeout between them.
std::vector<PcKey> DecodeInReads(const std::string& bytes, const std::vector<std::size_t>& cuts) {
  KeyDecoder decoder;
  std::vector<PcKey> keys;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    platform::terminal::DecodeBytes(decoder, std::string_view(bytes).substr(from, cut - from),
                                    keys);
    from = cut;
  }
  platform::terminal::DecodeBytes(decoder, std::string_view(bytes).substr(from), keys);
  platform::terminal::DecodeTimeout(decoder, keys);
  return keys;
}

TEST(KeyDecoder, LongSequencesDecodeAlikeWhereverReadsSplitThem) {
  const std::string zeros26(26, '0');
  const KeyCase cases[] = {
      // The longest sequence taken as a key is 32 bytes; one byte more and it is garbage.
      {"32 bytes are still a key", "\x1b[" + zeros26 + "1;5C", {Ext(kKeyCtrlRight)}},
      {"33 bytes are dropped", "\x1b[0" + zeros26 + "1;5Cx", {"x"}},
      {"over-long parameters", "\x1b[" + std::string(40, '7') + "~\x1b[A", {Ext(kKeyUp)}},
      {"over-long parameter list", "\x1b[1" + std::string(40, ';') + "5~q", {"q"}},
      {"over-long intermediates", "\x1b[1" + std::string(40, ' ') + "~q", {"q"}},
      {"over-long SS3 digits", "\x1bO" + std::string(40, '4') + "Pq", {"q"}},
      {"over-long and broken: the odd byte stays", "\x1b[" + std::string(40, '1') + "\r", {"\r"}},
      {"a parameter after an intermediate", "\x1b[1 5~q", {"q"}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeAll(c.bytes), c.keys);
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      SCOPED_TRACE("cut at " + std::to_string(cut));
      EXPECT_EQ(DecodeInReads(c.bytes, {cut}), c.keys);
    }
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) everyByte.push_back(cut);
    EXPECT_EQ(DecodeInReads(c.bytes, everyByte), c.keys) << "one byte per read";
  }
}

TEST(KeyDecoder, TimeoutSettlesWhatLooksLikeASequenceStart) {
  const KeyCase cases[] = {
      {"alt-O looks like SS3", "\x1bO", {Ext(24)}},
      {"alt-[ looks like CSI", "\x1b[", {Ext(26)}},
      {"a cut-off sequence is dropped", "\x1b[1;5", {}},
      {"a cut-off over-long sequence is dropped", "\x1b[" + std::string(40, '1'), {}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    EXPECT_TRUE(Decode(decoder, c.bytes).empty());
    EXPECT_TRUE(platform::terminal::DecoderPending(decoder));
    std::vector<PcKey> keys;
    platform::terminal::DecodeTimeout(decoder, keys);
    EXPECT_EQ(keys, c.keys);
    EXPECT_FALSE(platform::terminal::DecoderPending(decoder));
    // A digit typed after the wait is a digit, not the rest of the sequence.
    EXPECT_EQ(Decode(decoder, "5~"), (std::vector<PcKey>{"5", "~"}));
  }
}

TEST(KeyDecoder, TerminalDescriptionSequencesComeFirst) {
  KeyDecoder decoder;
  platform::terminal::AddKeySequence(decoder, "\x1b[11;9z", Ext(kKeyF1));
  platform::terminal::AddKeySequence(decoder, "\x08", Ext(kKeyLeft));  // a single byte is not taken
  EXPECT_EQ(Decode(decoder, "\x1b[11;9z\x08"), (std::vector<PcKey>{Ext(kKeyF1), "\x08"}));
  // Its prefix waits for the rest instead of being decoded as something else.
  EXPECT_TRUE(Decode(decoder, "\x1b[11;9").empty());
  EXPECT_EQ(Decode(decoder, "z"), std::vector<PcKey>{Ext(kKeyF1)});
}

}  // namespace
