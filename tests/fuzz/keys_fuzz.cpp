// Arbitrary byte streams from the terminal into the key decoder: every key it yields has the form
// ReadKey gives, nothing stays pending beyond one sequence, and cutting the stream into pieces
// changes nothing as long as no timeout falls between them; through the key reader, acting at
// once on arrows only adds arrows and Alt-Q.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/keyboard.h"
#include "platform/terminal/input.h"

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
  if (typed.size() > pieceCount) fuzz_support::Broken("more keys than runs");
  return typed;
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
  if (!whole.pending.empty()) fuzz_support::Broken("pending after timeout");
  // A second wait ends the skipping of a late rest and any paste.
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
  return 0;
}
