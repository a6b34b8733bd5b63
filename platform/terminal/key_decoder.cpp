#include "platform/terminal/key_decoder.h"

#include <algorithm>

#include "platform/devices/keyboard.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/utf8.h"

namespace platform::terminal {
namespace {

constexpr char kEsc = kCharEsc;
// A control sequence longer than this, counting its final byte, is garbage, not a key. It is
// dropped whole, the same way whether it arrives in one read or in several.
constexpr std::size_t kLongestSequence = 32;
// Bracketed paste: Esc [ 200 ~ starts it, this ends it.
constexpr int kPasteStart = 200;
constexpr std::string_view kPasteEnd = "\x1b[201~";
// Alt-Q as a terminal sends it with the meta bit (0x80) on the letter instead of an Esc before
// it: as that byte, or as the UTF-8 of that character (xterm's default in a UTF-8 locale).
constexpr unsigned char kMetaQ = 0x80 | 'q';
constexpr unsigned char kMetaShiftQ = 0x80 | 'Q';
using Skip = KeyDecoder::Skip;

// Modifier bits as xterm sends them (parameter value minus one).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

enum Navigation { kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete };
// PC extended codes of the cursor block: plain (Shift changes nothing), with Ctrl, with Alt.
constexpr int kNavigationCodes[][3] = {{kKeyUp, 141, 152},
                                       {kKeyDown, 145, 160},
                                       {kKeyLeft, kKeyCtrlLeft, 155},
                                       {kKeyRight, kKeyCtrlRight, 157},
                                       {kKeyHome, kKeyCtrlHome, 151},
                                       {kKeyEnd, kKeyCtrlEnd, 159},
                                       {kKeyPageUp, kKeyCtrlPageUp, 153},
                                       {kKeyPageDown, kKeyCtrlPageDown, 161},
                                       {kKeyInsert, 146, 162},
                                       {kKeyDelete, 147, 163}};

PcKey NavigationKey(Navigation key, int mods) {
  const int column = (mods & kAlt) ? 2 : (mods & kCtrl) ? 1 : 0;
  return ExtendedKey(kNavigationCodes[key][column]);
}

// F1 to F12; Alt wins over Ctrl, Ctrl over Shift, as one PC code can carry only one of them.
PcKey FunctionKey(int number, int mods) {
  if (number <= 10) {
    const int base = (mods & kAlt) ? 104 : (mods & kCtrl) ? 94 : (mods & kShift) ? 84 : kKeyF1;
    return ExtendedKey(base + number - 1);
  }
  const int base = (mods & kAlt) ? 139 : (mods & kCtrl) ? 137 : (mods & kShift) ? 135 : kKeyF11;
  return ExtendedKey(base + number - 11);
}

// xterm sends the modifiers as 1 + bits; Meta counts as Alt.
int ModifiersOf(int parameter) {
  if (parameter < 2) return 0;
  const int bits = parameter - 1;
  return (bits & (kShift | kAlt | kCtrl)) | ((bits & kMeta) ? kAlt : 0);
}

// The extended key code of Alt with an ordinary key, or 0 where that key has none.
int AltCode(char c) {
  static constexpr std::string_view kTopRow = "qwertyuiop";
  static constexpr std::string_view kMiddleRow = "asdfghjkl";
  static constexpr std::string_view kBottomRow = "zxcvbnm";
  const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  // The PC numbers the keys of a row in order: Alt-Q starts the top row.
  if (auto at = kTopRow.find(lower); at != std::string_view::npos) {
    return kKeyAltQ + static_cast<int>(at);
  }
  if (auto at = kMiddleRow.find(lower); at != std::string_view::npos) {
    return 30 + static_cast<int>(at);
  }
  if (auto at = kBottomRow.find(lower); at != std::string_view::npos) {
    return 44 + static_cast<int>(at);
  }
  if (c >= '1' && c <= '9') return 120 + (c - '1');
  switch (c) {
    case '0': return 129;
    case '-': return 130;
    case '=': return 131;
    case '[': return 26;
    case ']': return 27;
    case ';': return 39;
    case '\'': return 40;
    case '`': return 41;
    case '\\': return 43;
    case ',': return 51;
    case '.': return 52;
    case '/': return 53;
    case 8:
    case 127: return 14;
    case 13: return 28;
    default: return 0;
  }
}

// The numbers of a parameter text such as "1;5"; empty parameters count as 0.
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> numbers(1, 0);
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 9999);
    } else {
      return {};  // private forms ("?", "<", ":") are no keys
    }
  }
  return numbers;
}

// Keys of the form Esc [ number ~ (and rxvt's ^, $ and @ endings that carry the modifier).
void TildeKey(int number, int mods, std::vector<PcKey>& keys) {
  switch (number) {
    case 1:
    case 7: keys.push_back(NavigationKey(kHome, mods)); return;
    case 2: keys.push_back(NavigationKey(kInsert, mods)); return;
    case 3: keys.push_back(NavigationKey(kDelete, mods)); return;
    case 4:
    case 8: keys.push_back(NavigationKey(kEnd, mods)); return;
    case 5: keys.push_back(NavigationKey(kPageUp, mods)); return;
    case 6: keys.push_back(NavigationKey(kPageDown, mods)); return;
    default: break;
  }
  if (number >= 11 && number <= 15) keys.push_back(FunctionKey(number - 10, mods));
  if (number >= 17 && number <= 21) keys.push_back(FunctionKey(number - 11, mods));
  if (number == 23 || number == 24) keys.push_back(FunctionKey(number - 12, mods));
}

// The keys that end in a letter, in both the Esc [ and the Esc O forms.
bool LetterKey(char final, int mods, std::vector<PcKey>& keys) {
  switch (final) {
    case 'A': keys.push_back(NavigationKey(kUp, mods)); return true;
    case 'B': keys.push_back(NavigationKey(kDown, mods)); return true;
    case 'C': keys.push_back(NavigationKey(kRight, mods)); return true;
    case 'D': keys.push_back(NavigationKey(kLeft, mods)); return true;
    case 'H': keys.push_back(NavigationKey(kHome, mods)); return true;
    case 'F': keys.push_back(NavigationKey(kEnd, mods)); return true;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': keys.push_back(FunctionKey(final - 'P' + 1, mods)); return true;
    default: return false;
  }
}

// The parameter (0x30-0x3F) and intermediate (0x20-0x2F) bytes between Esc [ and the final byte.
// "$" counts as a final byte: rxvt ends its Shift keys with it.
bool InCsiBody(char c) {
  return c >= 0x20 && c <= 0x3F && c != '$';
}
bool IsCsiFinal(char c) {
  return c == '$' || (c >= 0x40 && c <= 0x7E);
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
// The byte that ends Esc O and its digits, and the one after Esc [ [: a printable one. A control
// byte there (Enter, Esc...) breaks the sequence and stays, to be read as a key of its own.
bool IsPrintable(char c) {
  return c >= 0x20 && c <= 0x7E;
}

// The bytes used by a sequence whose body runs to the end of the input: 0 to wait for the rest,
// or, once the sequence is too long to be a key however it goes on, all of them, while skip
// records that its rest is to be dropped as it arrives.
std::size_t Unfinished(std::string_view in, Skip kind, Skip& skip) {
  if (in.size() < kLongestSequence) return 0;
  skip = kind;
  return in.size();
}

// Esc [ ...: returns the bytes used, or 0 while the sequence is not complete.
std::size_t DecodeCsi(KeyDecoder& decoder, std::string_view in, std::vector<PcKey>& keys) {
  Skip& skip = decoder.skipping;
  if (in.size() < 3) return 0;
  if (in[2] == '[') {  // the Linux console's F1 to F5: Esc [ [ A to Esc [ [ E
    if (in.size() < 4) return 0;
    if (!IsPrintable(in[3])) return 3;
    if (in[3] >= 'A' && in[3] <= 'E') keys.push_back(FunctionKey(in[3] - 'A' + 1, 0));
    return 4;
  }
  std::size_t i = 2;
  while (i < in.size() && in[i] >= 0x30 && in[i] <= 0x3F) ++i;
  const std::string_view parameterText = in.substr(2, i - 2);
  bool malformed = false;  // a parameter byte after an intermediate byte: no key, dropped whole
  for (; i < in.size() && InCsiBody(in[i]); ++i) malformed = malformed || in[i] >= 0x30;
  if (i >= in.size()) return Unfinished(in, Skip::kControlSequence, skip);
  if (!IsCsiFinal(in[i])) return i;  // broken: the odd byte (a control byte, Esc...) stays
  const char final = in[i];
  if (malformed || i + 1 > kLongestSequence) return i + 1;
  const std::vector<int> parameters = Parameters(parameterText);
  if (parameters.empty()) return i + 1;
  const int first = parameters[0];
  const int mods = parameters.size() > 1 ? ModifiersOf(parameters[1]) : 0;
  switch (final) {
    case 'Z': keys.push_back(ExtendedKey(kKeyShiftTab)); break;
    case '~':
      if (first == kPasteStart && parameters.size() == 1) {
        decoder.pasting = true;
        decoder.pasteBegan = true;
      }
      TildeKey(first, mods, keys);
      break;
    case '^': TildeKey(first, kCtrl, keys); break;
    case '$': TildeKey(first, kShift, keys); break;
    case '@': TildeKey(first, kCtrl | kShift, keys); break;
    case 'a': keys.push_back(NavigationKey(kUp, kShift)); break;
    case 'b': keys.push_back(NavigationKey(kDown, kShift)); break;
    case 'c': keys.push_back(NavigationKey(kRight, kShift)); break;
    case 'd': keys.push_back(NavigationKey(kLeft, kShift)); break;
    default: LetterKey(final, mods, keys); break;
  }
  return i + 1;
}

// The keypad's 8, 2, 4 and 6 in application mode (Esc O x, r, t, v) are the arrows, whatever
// NumLock says, so that they move in value entry too instead of typing digits.
bool KeypadArrow(char final, int mods, std::vector<PcKey>& keys) {
  switch (final) {
    case 'x': keys.push_back(NavigationKey(kUp, mods)); return true;
    case 'r': keys.push_back(NavigationKey(kDown, mods)); return true;
    case 't': keys.push_back(NavigationKey(kLeft, mods)); return true;
    case 'v': keys.push_back(NavigationKey(kRight, mods)); return true;
    default: return false;
  }
}

// Esc O ...: cursor and keypad keys in application mode, F1 to F4.
std::size_t DecodeSs3(std::string_view in, std::vector<PcKey>& keys, Skip& skip) {
  std::size_t i = 2;
  int modifier = 0;  // some terminals put the modifier here: Esc O 5 C
  while (i < in.size() && IsDigit(in[i])) {
    modifier =
        std::min(modifier * 10 + (in[i++] - '0'), 9999);  // long digit runs must not overflow
  }
  if (i >= in.size()) return Unfinished(in, Skip::kSs3Sequence, skip);
  const char final = in[i];
  if (!IsPrintable(final)) return i;
  if (i + 1 > kLongestSequence) return i + 1;
  const int mods = ModifiersOf(modifier);
  static constexpr std::string_view kKeypad = "*+,-./0123456789";  // Esc O j to Esc O y
  if (LetterKey(final, mods, keys) || KeypadArrow(final, mods, keys)) return i + 1;
  if (final == 'M') {
    keys.push_back(CharKey(kCharEnter));
  } else if (final == 'X') {
    keys.push_back(CharKey('='));
  } else if (final >= 'j' && final <= 'y') {
    keys.push_back(CharKey(kKeypad[static_cast<std::size_t>(final - 'j')]));
  } else if (final >= 'a' && final <= 'd') {  // rxvt's Ctrl with the arrows
    static constexpr Navigation kArrows[] = {kUp, kDown, kRight, kLeft};
    keys.push_back(NavigationKey(kArrows[final - 'a'], kCtrl));
  }
  return i + 1;
}

std::size_t DecodeEscape(KeyDecoder& decoder, std::string_view in, std::vector<PcKey>& keys) {
  if (in.size() < 2) return 0;
  const std::pair<std::string, PcKey>* best = nullptr;
  bool longerKnown = false;
  for (const auto& entry : decoder.known) {
    if (in.starts_with(entry.first)) {
      if (!best || entry.first.size() > best->first.size()) best = &entry;
    } else if (std::string_view(entry.first).starts_with(in)) {
      longerKnown = true;
    }
  }
  if (best) {
    keys.push_back(best->second);
    return best->first.size();
  }
  if (longerKnown) return 0;
  switch (in[1]) {
    case '[': return DecodeCsi(decoder, in, keys);
    case 'O': return DecodeSs3(in, keys, decoder.skipping);
    case kEsc: keys.push_back(CharKey(kCharEsc)); return 1;  // Esc twice: the second starts anew
    default: break;
  }
  if (const int alt = AltCode(in[1])) {
    keys.push_back(ExtendedKey(alt));
    return 2;
  }
  keys.push_back(CharKey(kCharEsc));
  return 1;
}

bool IsMetaQ(char32_t c) {
  return c == kMetaQ || c == kMetaShiftQ;
}

// A character typed as UTF-8 counts when code page 437 has it above the ASCII range. The meta
// form of q is Alt-Q, as the character (U+00F1, U+00D1) or as a lone byte that is no UTF-8.
std::size_t DecodeTypedCharacter(std::string_view in, std::vector<PcKey>& keys) {
  char32_t character = kNotUtf8;
  const std::size_t used = DecodeUtf8(in, character);
  if (used == 0) return 0;
  if (IsMetaQ(character) ||
      (character == kNotUtf8 && used == 1 && IsMetaQ(static_cast<unsigned char>(in[0])))) {
    keys.push_back(ExtendedKey(kKeyAltQ));
    return used;
  }
  if (character == kNotUtf8) return used;
  const int code = Cp437FromUnicode(character);
  if (code >= 128) keys.push_back(CharKey(static_cast<char>(code)));
  return used;
}

std::size_t DecodeOne(KeyDecoder& decoder, std::string_view in, std::vector<PcKey>& keys) {
  const auto b = static_cast<unsigned char>(in[0]);
  if (b == kEsc) return DecodeEscape(decoder, in, keys);
  if (b == 127) {
    keys.push_back(CharKey(kCharBackspace));  // the editor sees 8 for any Backspace code
  } else if (b == 0) {
    keys.push_back(ExtendedKey(3));  // Ctrl-@
  } else if (b < 0x80) {
    keys.push_back(CharKey(static_cast<char>(b)));
  } else {
    return DecodeTypedCharacter(in, keys);
  }
  return 1;
}

// Drops what arrives of an over-long sequence whose start is already gone: the rest of its body,
// then its end as DecodeCsi and DecodeSs3 take it (a control sequence's final byte, or a printable
// byte after Esc O and digits). A byte that cannot end the sequence stays, as it does there.
std::size_t SkipRest(KeyDecoder& decoder, std::string_view in) {
  const bool csi = decoder.skipping == Skip::kControlSequence;
  std::size_t i = 0;
  while (i < in.size() && (csi ? InCsiBody(in[i]) : IsDigit(in[i]))) ++i;
  if (i >= in.size()) return i;
  decoder.skipping = Skip::kNothing;
  return (csi ? IsCsiFinal(in[i]) : IsPrintable(in[i])) ? i + 1 : i;
}

}  // namespace

void AddKeySequence(KeyDecoder& decoder, std::string_view sequence, const PcKey& key) {
  if (sequence.size() < 2 || sequence[0] != kEsc) return;
  decoder.known.emplace_back(std::string(sequence), key);
}

void DecodeBytes(KeyDecoder& decoder, std::string_view bytes, std::vector<PcKey>& keys) {
  // After an Esc given as the key, only the bytes of a control sequence continue it: anything
  // else is typed after the Esc.
  if (decoder.late && decoder.pending.size() == 1 && !bytes.empty() && bytes[0] != '[' &&
      bytes[0] != 'O') {
    decoder.pending.clear();
    decoder.late = false;
  }
  decoder.pending.append(bytes);
  std::size_t at = 0;
  while (at < decoder.pending.size()) {
    const std::string_view rest = std::string_view(decoder.pending).substr(at);
    if (decoder.pasting) {
      const std::size_t end = rest.find(kPasteEnd);
      if (end != std::string_view::npos) {
        decoder.pasting = false;
        at += end + kPasteEnd.size();
        continue;
      }
      // All is dropped but a tail that may be the start of the end marker.
      std::size_t keep = std::min(rest.size(), kPasteEnd.size() - 1);
      while (keep > 0 && !kPasteEnd.starts_with(rest.substr(rest.size() - keep))) --keep;
      at += rest.size() - keep;
      break;
    }
    if (decoder.skipping != Skip::kNothing) {
      at += SkipRest(decoder, rest);  // uses all of rest, or ends the skipping
      continue;
    }
    const std::size_t keysBefore = keys.size();
    const std::size_t used = DecodeOne(decoder, rest, keys);
    if (used == 0) break;
    if (decoder.late) {
      keys.resize(keysBefore);  // the late head is complete: its key, if any, is dropped
      decoder.late = false;
    }
    at += used;
  }
  decoder.pending.erase(0, at);
}

void DecodeTimeout(KeyDecoder& decoder, std::vector<PcKey>& keys) {
  const std::string& p = decoder.pending;
  if (decoder.pasting) {
    decoder.pasting = false;  // a paste whose end never came: what comes now is typed anew
  } else if (p.empty()) {
    decoder.skipping = Skip::kNothing;  // the rest that was waited for did not come
  } else if (decoder.late) {
    decoder.late = false;  // the rest of the late head did not come in time
  } else if (p[0] == kEsc && (p.size() == 1 || p[1] == '[' || p[1] == 'O')) {
    // A link may have split a key here, and its rest may still come. A lone Esc is the Esc key
    // all the same (nothing tells it from the start of a split key); Esc [ and Esc O are taken as
    // the start of a sequence, which is no key (Alt-[ and Alt-O are given up for that).
    if (p.size() == 1) keys.push_back(CharKey(kCharEsc));
    decoder.late = true;
    return;
  } else if (p.size() == 2 && p[0] == kEsc) {
    // Esc and the first byte of a longer sequence the terminal description names.
    if (const int alt = AltCode(p[1])) keys.push_back(ExtendedKey(alt));
  } else if (p.size() == 1 && IsMetaQ(static_cast<unsigned char>(p[0]))) {
    keys.push_back(ExtendedKey(kKeyAltQ));  // a meta byte that looked like the start of UTF-8
  }
  decoder.pending.clear();
}

}  // namespace platform::terminal
