// Arbitrary byte streams from the terminal into the key decoder: every key it yields has the form
// ReadKey gives, nothing stays pending beyond one sequence, and cutting the stream into pieces
// changes nothing as long as no timeout falls between them; through the key reader, acting at
// once on arrows only adds arrows and Alt-Q. And every sequence the decoder knows, split at every
// point and at points the input picks, with its pieces as late as the input says within the
// bound for a late rest, gives its key or nothing: no tail of it is ever a key of its own, and
// the keys typed before and after it stay.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/devices/keyboard.h"
#include "platform/terminal/key_reader.h"

namespace {

using platform::terminal::KeyDecoder;
using platform::terminal::PcKey;

// No unfinished sequence is longer than this; a longer pending text means bytes pile up.
constexpr std::size_t kMostPending = 64;

KeyDecoder WithTerminalSequences() {
  KeyDecoder decoder;
  // A few sequences as a terminal description names them, including ones the built-in forms
  // read differently, so that the table path and its prefix waits are exercised.
  using platform::ExtendedKey;
  platform::terminal::AddKeySequence(decoder, "\x1b[A", ExtendedKey(platform::kKeyUp));
  platform::terminal::AddKeySequence(decoder, "\x1bOP", ExtendedKey(platform::kKeyF1));
  platform::terminal::AddKeySequence(decoder, "\x1b[Z", ExtendedKey(platform::kKeyShiftTab));
  platform::terminal::AddKeySequence(decoder, "\x1b[1;2P", ExtendedKey(84));  // Shift-F1
  platform::terminal::AddKeySequence(decoder, "\x1b[[A", ExtendedKey(platform::kKeyF1));
  return decoder;
}

void CheckKeys(const std::vector<PcKey>& keys) {
  for (const PcKey& key : keys) {
    if (key == platform::kKeysDropped) continue;
    // An ordinary key is a code page 437 code other than 0 (Ctrl-@ is extended code 3); an
    // extended key a code of one byte.
    const bool plain = !key.extended && key.code > 0 && key.code < 256;
    const bool extended = key.extended && key.code > 0 && key.code < 256;
    if (!plain && !extended) fuzz_support::Broken("malformed key " + std::to_string(key.code));
  }
}

// The stream in pieces through a key reader, a piece every 0 to 15 ms, then time running on to
// each deadline; checks what holds for every reader and returns the keys it gave.
std::vector<PcKey> ReadThroughKeyReader(std::string_view stream, std::size_t piece, bool atOnce) {
  platform::terminal::KeyReader reader;
  reader.decoder = WithTerminalSequences();
  reader.cursorKeysAtOnce = atOnce;
  std::vector<PcKey> typed;
  double now = 0;
  std::size_t pieceCount = 0;
  for (std::size_t at = 0; at < stream.size(); at += piece, ++pieceCount) {
    now += static_cast<double>(static_cast<unsigned char>(stream[at]) % 16);
    platform::terminal::ReadBytes(reader, stream.substr(at, piece), now, typed);
    if (reader.decoder.pending.size() > kMostPending) fuzz_support::Broken("reader piles up");
  }
  for (int step = 0; step < 8; ++step) {
    const double deadline = platform::terminal::ReaderDeadline(reader);
    if (deadline == std::numeric_limits<double>::infinity()) break;
    if (deadline < now) fuzz_support::Broken("a deadline in the past");
    now = deadline;
    platform::terminal::ReadTime(reader, now, typed);
  }
  if (platform::terminal::ReaderDeadline(reader) != std::numeric_limits<double>::infinity())
    fuzz_support::Broken("the reader still waits after time ran on");
  CheckKeys(typed);
  // The keys, and apart from them the notes of a drop: at most one for each run.
  std::vector<PcKey> keys;
  std::copy_if(typed.begin(), typed.end(), std::back_inserter(keys),
               [](const PcKey& key) { return key != platform::kKeysDropped; });
  if (keys.size() > pieceCount) fuzz_support::Broken("more keys than runs");
  if (typed.size() - keys.size() > pieceCount) fuzz_support::Broken("more notes than runs");
  return keys;
}

// Every sequence the decoder knows as a key: its built-in forms, with the modifiers they take,
// and those of the terminal description.
const std::vector<std::string>& KnownSequences() {
  static const std::vector<std::string> sequences = [] {
    const std::string csi = "\x1b[";
    const std::string ss3 = "\x1bO";
    std::vector<std::string> all;
    for (const char final : std::string_view("ABCDHFPQRS")) {
      all.push_back(csi + final);
      all.push_back(ss3 + final);
      for (int m = 2; m <= 16; ++m) {
        all.push_back(csi + "1;" + std::to_string(m) + final);
        all.push_back(ss3 + std::to_string(m) + final);
      }
    }
    for (const int n : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24}) {
      const std::string number = std::to_string(n);
      for (const char end : std::string_view("~^$@")) all.push_back(csi + number + end);
      for (int m = 2; m <= 16; ++m) all.push_back(csi + number + ";" + std::to_string(m) + "~");
    }
    for (const char final : std::string_view("Zabcd")) all.push_back(csi + final);
    for (const char final : std::string_view("ABCDE")) all.push_back(csi + "[" + final);
    for (char final = 'j'; final <= 'y'; ++final) all.push_back(ss3 + final);
    for (const char final : std::string_view("MXabcd")) all.push_back(ss3 + final);
    for (const auto& entry : WithTerminalSequences().known) all.push_back(entry.first);
    return all;
  }();
  return sequences;
}

struct Piece {
  double ms;
  std::string bytes;
};

// The keys a key reader gives for pieces that come at their times, with time running on to each
// deadline before the next piece, and on after the last.
std::vector<PcKey> KeysOfPieces(const std::vector<Piece>& pieces, bool atOnce) {
  platform::terminal::KeyReader reader;
  reader.decoder = WithTerminalSequences();
  reader.cursorKeysAtOnce = atOnce;
  std::vector<PcKey> keys;
  const auto runOn = [&](double until) {
    for (int step = 0; step < 16; ++step) {
      const double deadline = platform::terminal::ReaderDeadline(reader);
      if (deadline >= until) return;
      platform::terminal::ReadTime(reader, deadline, keys);
    }
    fuzz_support::Broken("a deadline that does not move on");
  };
  for (const Piece& piece : pieces) {
    runOn(piece.ms);
    platform::terminal::ReadBytes(reader, piece.bytes, piece.ms, keys);
  }
  runOn(std::numeric_limits<double>::infinity());
  return keys;
}

std::string Shown(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) text += c == '\x1b' ? std::string("ESC") : std::string(1, c);
  return text;
}

// An "a" typed alone, then the sequence from 100 ms in pieces cut at cuts (ascending), each
// piece gaps[i] ms after the one before, then Enter enterAfterMs after the run gap. The keys are
// the "a", the sequence's key where it came whole within the wait for an Esc, else nothing but
// the Esc of a lone Esc that the wait gave as the key, and the Enter.
void CheckSplit(const std::string& sequence, const std::vector<std::size_t>& cuts,
                const std::vector<double>& gaps, double enterAfterMs) {
  using platform::CharKey;
  std::vector<PcKey> whole;
  KeyDecoder decoder = WithTerminalSequences();
  platform::terminal::DecodeBytes(decoder, sequence, whole);
  platform::terminal::DecodeTimeout(decoder, whole);
  if (whole.size() != 1) fuzz_support::Broken("a known sequence is no key: " + Shown(sequence));

  constexpr double kStart = 100;
  std::vector<Piece> pieces = {{0, "a"}};
  double at = kStart;
  std::size_t from = 0;
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    pieces.push_back({at, sequence.substr(from, cuts[i] - from)});
    from = cuts[i];
    at += gaps[i];
  }
  pieces.push_back({at, sequence.substr(from)});
  pieces.push_back({at + platform::terminal::kRunGapMs + enterAfterMs, "\r"});

  std::vector<PcKey> expected = {CharKey('a')};
  if (at - kStart < platform::terminal::kEscapeWaitMs) {
    expected.push_back(whole.front());
  } else if (!cuts.empty() && cuts.front() == 1 &&
             gaps.front() >= platform::terminal::kEscapeWaitMs) {
    expected.push_back(CharKey(platform::kCharEsc));
  }
  expected.push_back(CharKey('\r'));
  for (const bool atOnce : {false, true}) {
    if (KeysOfPieces(pieces, atOnce) == expected) continue;
    std::string split;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      split +=
          " [" + std::to_string(static_cast<int>(pieces[i].ms)) + " ms] " + Shown(pieces[i].bytes);
    }
    fuzz_support::Broken(std::string(atOnce ? "arrows only move" : "value entry") +
                         ": a split key gave other keys:" + split);
  }
}

// The bytes of an input taken one after another, from the start again once used up.
struct Draw {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  unsigned Next() { return data[at++ % size]; }
  unsigned Next16() { return Next() | (Next() << 8); }
};

// The sequence the input picks, split at each point in turn, and then at the points it picks;
// every delay within the bound for a late rest.
void CheckSplitsOfAKnownSequence(Draw draw) {
  const std::vector<std::string>& known = KnownSequences();
  const std::string& sequence = known[draw.Next16() % known.size()];
  // The last piece comes before the late rest's bound runs out: the wait for an Esc and the bound.
  const unsigned within =
      static_cast<unsigned>(platform::terminal::kEscapeWaitMs + platform::terminal::kLateRestMs) -
      1;
  const double gap = draw.Next16() % (within + 1);
  const double enterAfter = draw.Next16() % 3000;
  for (std::size_t cut = 1; cut < sequence.size(); ++cut) {
    CheckSplit(sequence, {cut}, {gap}, enterAfter);
  }
  std::vector<std::size_t> cuts;
  std::vector<double> gaps;
  unsigned left = within;
  for (std::size_t cut = 1; cut < sequence.size(); ++cut) {
    if ((draw.Next() & 1) == 0) continue;
    const unsigned g = std::min(draw.Next16() % (within + 1), left);
    left -= g;
    cuts.push_back(cut);
    gaps.push_back(g);
  }
  CheckSplit(sequence, cuts, gaps, enterAfter);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 16;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);

  KeyDecoder whole = WithTerminalSequences();
  std::vector<PcKey> wholeKeys;
  platform::terminal::DecodeBytes(whole, stream, wholeKeys);
  if (whole.pending.size() > kMostPending) fuzz_support::Broken("pending grew without bound");
  platform::terminal::DecodeTimeout(whole, wholeKeys);
  if (platform::terminal::WaitsForRest(whole)) fuzz_support::Broken("pending after timeout");
  // A second wait drops a late head, and ends the skipping of a late rest and any paste.
  platform::terminal::DecodeTimeout(whole, wholeKeys);
  if (platform::terminal::DecoderPending(whole) || whole.pasting)
    fuzz_support::Broken("pending after two timeouts");
  CheckKeys(wholeKeys);

  KeyDecoder pieces = WithTerminalSequences();
  std::vector<PcKey> pieceKeys;
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    platform::terminal::DecodeBytes(pieces, stream.substr(at, piece), pieceKeys);
    if (pieces.pending.size() > kMostPending) fuzz_support::Broken("pending grew without bound");
  }
  platform::terminal::DecodeTimeout(pieces, pieceKeys);
  platform::terminal::DecodeTimeout(pieces, pieceKeys);
  CheckKeys(pieceKeys);
  if (pieceKeys != wholeKeys) {
    fuzz_support::Broken("pieces of " + std::to_string(piece) + " bytes decode differently");
  }

  // The same pieces through the key reader, a piece every 0 to 15 ms: it never gives more keys
  // than there were runs, every deadline lies ahead, and once time has run on nothing waits.
  // Where the arrows act at once it gives the same keys and, besides them, only arrows and Alt-Q
  // (those that began a run that then went on).
  const std::vector<PcKey> typed = ReadThroughKeyReader(stream, piece, false);
  const std::vector<PcKey> atOnce = ReadThroughKeyReader(stream, piece, true);
  std::size_t matched = 0;
  for (const PcKey& key : atOnce) {
    if (matched < typed.size() && key == typed[matched]) {
      ++matched;
    } else if (!platform::ActsAtOnceWhereArrowsMove(key)) {
      fuzz_support::Broken("a key given at once that is neither an arrow nor Alt-Q");
    }
  }
  if (matched != typed.size()) fuzz_support::Broken("acting at once lost a typed key");

  CheckSplitsOfAKnownSequence({data, size});
  return 0;
}
