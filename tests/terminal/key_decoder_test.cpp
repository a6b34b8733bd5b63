#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/devices/keyboard.h"
#include "tests/terminal/key_names.h"

namespace {

using key_names::Ext;
using key_names::Key;
using key_names::Names;
using platform::terminal::KeyDecoder;
using platform::terminal::PcKey;
using namespace platform;  // the key code names

std::vector<Key> Decode(KeyDecoder& decoder, const std::string& bytes) {
  std::vector<PcKey> keys;
  platform::terminal::DecodeBytes(decoder, bytes, keys);
  return Names(keys);
}

// Decodes bytes as one burst and then lets the escape wait run out.
std::vector<Key> DecodeAll(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<PcKey> keys;
  platform::terminal::DecodeBytes(decoder, bytes, keys);
  platform::terminal::DecodeTimeout(decoder, keys);
  return Names(keys);
}

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<Key> keys;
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
      {"keypad 8 2 4 6 in application mode are the arrows",
       "\x1bOx\x1bOr\x1bOt\x1bOv",
       {Ext(kKeyUp), Ext(kKeyDown), Ext(kKeyLeft), Ext(kKeyRight)}},
      {"the other keypad digits in application mode",
       "\x1bOp\x1bOq\x1bOs\x1bOu\x1bOw\x1bOy",
       {"0", "1", "3", "5", "7", "9"}},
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
  EXPECT_EQ(Names(keys), std::vector<Key>{"\x1b"});
  // A q that comes after the wait is a plain q, not Alt-Q.
  EXPECT_EQ(Decode(decoder, "q"), std::vector<Key>{"q"});
  EXPECT_FALSE(platform::terminal::DecoderPending(decoder));
}

TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder;
  EXPECT_TRUE(Decode(decoder, "\x1b").empty());
  EXPECT_TRUE(Decode(decoder, "[1;").empty());
  EXPECT_EQ(Decode(decoder, "5C"), std::vector<Key>{Ext(kKeyCtrlRight)});
  EXPECT_TRUE(Decode(decoder, "\xc3").empty());
  EXPECT_EQ(Decode(decoder, "\xa9"), std::vector<Key>{"\x82"});
}

// Decodes bytes in reads cut at the given points, with no timeout between them.
std::vector<Key> DecodeInReads(const std::string& bytes, const std::vector<std::size_t>& cuts) {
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
  return Names(keys);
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
      {"over-long SS3 and broken", "\x1bO" + std::string(40, '4') + "\r", {"\r"}},
      {"SS3 broken by Esc", "\x1bO5\x1b[A", {Ext(kKeyUp)}},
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

// What the wait settles, and what then becomes of the rest of the sequence when it comes late:
// dropped with its head, while a key typed after it, or a control key in its place, stays a key.
TEST(KeyDecoder, TheLateRestOfASequenceIsDroppedWithItsHead) {
  struct HeadCase {
    const char* name;
    std::string head;
    std::vector<Key> atTimeout;  // what the wait settles
    std::string rest;            // the rest of a sequence the head begins, then a typed "x"
  };
  const HeadCase cases[] = {
      {"a lone Esc is the Esc key, and then the head of a split arrow", "\x1b", {"\x1b"}, "[Ax"},
      {"the Esc of a split SS3 arrow", "\x1b", {"\x1b"}, "ODx"},
      {"Esc [ is no key (no Alt-[)", "\x1b[", {}, "Ax"},
      {"Esc O is no key (no Alt-O)", "\x1bO", {}, "Dx"},
      {"Esc [ before the Linux console's F1", "\x1b[", {}, "[Ax"},
      {"Esc [ [", "\x1b[[", {}, "Ax"},
      {"a cut-off sequence", "\x1b[1;5", {}, "Cx"},
      {"a cut-off SS3 with a modifier", "\x1bO5", {}, "Cx"},
      {"a cut-off tilde key", "\x1b[2", {}, "4;5~x"},
      {"a cut-off paste start begins the paste", "\x1b[20", {}, "0~41\x1b[201~x"},
  };
  for (const HeadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The rest and a typed key; Enter, or another arrow, in the rest's place.
    const std::pair<std::string, std::vector<Key>> afters[] = {
        {c.rest, {"x"}}, {"\r", {"\r"}}, {"\x1b[B", {Ext(kKeyDown)}}};
    for (const auto& [after, typed] : afters) {
      SCOPED_TRACE("after it: " + after.substr(1));
      KeyDecoder decoder;
      EXPECT_TRUE(Decode(decoder, c.head).empty());
      std::vector<PcKey> keys;
      platform::terminal::DecodeTimeout(decoder, keys);
      EXPECT_EQ(Names(keys), c.atTimeout);
      EXPECT_EQ(Decode(decoder, after), typed);
      EXPECT_FALSE(platform::terminal::DecoderPending(decoder));
    }
    // Once the bound for the rest has passed (a second wait), what comes is typed.
    KeyDecoder decoder;
    Decode(decoder, c.head);
    std::vector<PcKey> keys;
    platform::terminal::DecodeTimeout(decoder, keys);
    platform::terminal::DecodeTimeout(decoder, keys);
    EXPECT_FALSE(platform::terminal::DecoderPending(decoder));
    EXPECT_EQ(Decode(decoder, "5~"), (std::vector<Key>{"5", "~"}));
  }
  // An over-long sequence is skipped as it comes, and its rest when it comes (KeyReader waits for
  // the bound before it lets the decoder's wait end the skipping).
  KeyDecoder decoder;
  EXPECT_TRUE(Decode(decoder, "\x1b[" + std::string(40, '1')).empty());
  EXPECT_TRUE(platform::terminal::DecoderPending(decoder));
  EXPECT_EQ(Decode(decoder, "5~x"), std::vector<Key>{"x"});
}

TEST(KeyDecoder, MetaFormsOfQAreAltQ) {
  // xterm in a UTF-8 locale sends Alt-q as the UTF-8 of 0x80 + 'q' (n with tilde); a terminal
  // with 8-bit meta sends the byte itself, which is no UTF-8.
  const KeyCase cases[] = {
      {"utf-8 meta q and meta Q", "\xc3\xb1\xc3\x91", {Ext(kKeyAltQ), Ext(kKeyAltQ)}},
      {"8-bit meta q before a key", "\xf1x", {Ext(kKeyAltQ), "x"}},
      {"8-bit meta Q before a key", "\xd1x", {Ext(kKeyAltQ), "x"}},
      {"8-bit meta q alone, after the wait", "\xf1", {Ext(kKeyAltQ)}},
      {"other meta letters stay as they were", "\xc3\xa9\xe1", {"\x82"}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeAll(c.bytes), c.keys);
  }
}

TEST(KeyDecoder, BracketedPasteIsDroppedWholeWhereverReadsSplitIt) {
  const std::string paste = "a\x1b[200~41\r\x1b[A\x1bq\x1b[201x\x1b[201~b";
  EXPECT_EQ(DecodeAll(paste), (std::vector<Key>{"a", "b"}));
  for (std::size_t cut = 1; cut < paste.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    EXPECT_EQ(DecodeInReads(paste, {cut}), (std::vector<Key>{"a", "b"}));
  }
  // A paste whose end never comes: the wait ends it, and what comes then is typed.
  KeyDecoder decoder;
  EXPECT_TRUE(Decode(decoder, "\x1b[200~" + std::string(100000, '4') + "\x1b[20").empty());
  EXPECT_LE(decoder.pending.size(), 5u);
  std::vector<PcKey> keys;
  platform::terminal::DecodeTimeout(decoder, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(Decode(decoder, "4"), std::vector<Key>{"4"});
}

TEST(KeyDecoder, TerminalDescriptionSequencesComeFirst) {
  KeyDecoder decoder;
  platform::terminal::AddKeySequence(decoder, "\x1b[11;9z", platform::ExtendedKey(kKeyF1));
  platform::terminal::AddKeySequence(
      decoder, "\x08", platform::ExtendedKey(kKeyLeft));  // a single byte is not taken
  EXPECT_EQ(Decode(decoder, "\x1b[11;9z\x08"), (std::vector<Key>{Ext(kKeyF1), "\x08"}));
  // Its prefix waits for the rest instead of being decoded as something else.
  EXPECT_TRUE(Decode(decoder, "\x1b[11;9").empty());
  EXPECT_EQ(Decode(decoder, "z"), std::vector<Key>{Ext(kKeyF1)});
}

}  // namespace
