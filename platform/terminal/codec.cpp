#include "platform/terminal/codec.h"

#include <algorithm>

namespace platform::terminal {
namespace {

constexpr char kEsc = 27;
// A control sequence longer than this, counting its final byte, is garbage, not a key. It is
// dropped whole, the same way whether it arrives in one read or in several.
constexpr std::size_t kLongestSequence = 32;
using Skip = KeyDecoder::Skip;

// Modifier bits as xterm sends them (parameter value minus one).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

// Code page 437 in Unicode: the glyphs of the control codes, then the upper half.
constexpr char32_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t kHighGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// The nearest ASCII character of each code below 32 and from 128 up.
constexpr std::string_view kLowAscii = " @@*****#o#mfdd*><|!PS_|^v><L-^v";
constexpr std::string_view kHighAscii =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--?"
    "?!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";
// The line-drawing letter of each box-drawing code from 179 to 218, by the arms it has: the
// terminal's set has single lines only, so double lines map to the same shapes.
constexpr std::string_view kBoxLetters = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
static_assert(kLowAscii.size() == 32 && kHighAscii.size() == 128 && kBoxLetters.size() == 40);

PcKey Extended(int code) {
  return PcKey{'\0', static_cast<char>(code)};
}

enum Navigation { kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete };
// PC extended codes of the cursor block: plain (Shift changes nothing), with Ctrl, with Alt.
constexpr int kNavigationCodes[][3] = {
    {72, 141, 152}, {80, 145, 160}, {75, 115, 155}, {77, 116, 157}, {71, 119, 151},
    {79, 117, 159}, {73, 132, 153}, {81, 118, 161}, {82, 146, 162}, {83, 147, 163}};

PcKey NavigationKey(Navigation key, int mods) {
  const int column = (mods & kAlt) ? 2 : (mods & kCtrl) ? 1 : 0;
  return Extended(kNavigationCodes[key][column]);
}

// F1 to F12; Alt wins over Ctrl, Ctrl over Shift, as one PC code can carry only one of them.
PcKey FunctionKey(int number, int mods) {
  if (number <= 10) {
    const int base = (mods & kAlt) ? 104 : (mods & kCtrl) ? 94 : (mods & kShift) ? 84 : 59;
    return Extended(base + number - 1);
  }
  const int base = (mods & kAlt) ? 139 : (mods & kCtrl) ? 137 : (mods & kShift) ? 135 : 133;
  return Extended(base + number - 11);
}

// xterm sends the modifiers as 1 + bits; Meta counts as Alt.
int ModifiersOf(int parameter) {
  if (parameter < 2) return 0;
  const int bits = parameter - 1;
  return (bits & (kShift | kAlt | kCtrl)) | ((bits & kMeta) ? kAlt : 0);
}

// The PC extended code of Alt with an ordinary key, or 0 when the PC keyboard gives none.
int AltCode(char c) {
  static constexpr std::string_view kTopRow = "qwertyuiop";
  static constexpr std::string_view kMiddleRow = "asdfghjkl";
  static constexpr std::string_view kBottomRow = "zxcvbnm";
  const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  if (auto at = kTopRow.find(lower); at != std::string_view::npos) return 16 + static_cast<int>(at);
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

// The bytes used by a sequence whose body runs to the end of the input: 0 to wait for the rest,
// or, once the sequence is too long to be a key however it goes on, all of them, while skip
// records that its rest is to be dropped as it arrives.
std::size_t Unfinished(std::string_view in, Skip kind, Skip& skip) {
  if (in.size() < kLongestSequence) return 0;
  skip = kind;
  return in.size();
}

// Esc [ ...: returns the bytes used, or 0 while the sequence is not complete.
std::size_t DecodeCsi(std::string_view in, std::vector<PcKey>& keys, Skip& skip) {
  if (in.size() < 3) return 0;
  if (in[2] == '[') {  // the Linux console's F1 to F5: Esc [ [ A to Esc [ [ E
    if (in.size() < 4) return 0;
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
    case 'Z': keys.push_back(Extended(15)); break;
    case '~': TildeKey(first, mods, keys); break;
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

// Esc O ...: cursor and keypad keys in application mode, F1 to F4.
std::size_t DecodeSs3(std::string_view in, std::vector<PcKey>& keys, Skip& skip) {
  std::size_t i = 2;
  int modifier = 0;  // some terminals put the modifier here: Esc O 5 C
  while (i < in.size() && IsDigit(in[i])) {
    modifier =
        std::min(modifier * 10 + (in[i++] - '0'), 9999);  // long digit runs must not overflow
  }
  if (i >= in.size()) return Unfinished(in, Skip::kSs3Sequence, skip);
  if (i + 1 > kLongestSequence) return i + 1;
  const char final = in[i];
  const int mods = ModifiersOf(modifier);
  static constexpr std::string_view kKeypad = "*+,-./0123456789";  // Esc O j to Esc O y
  if (LetterKey(final, mods, keys)) return i + 1;
  if (final == 'M') {
    keys.push_back("\r");
  } else if (final == 'X') {
    keys.push_back("=");
  } else if (final >= 'j' && final <= 'y') {
    keys.push_back(PcKey(1, kKeypad[static_cast<std::size_t>(final - 'j')]));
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
    case '[': return DecodeCsi(in, keys, decoder.skipping);
    case 'O': return DecodeSs3(in, keys, decoder.skipping);
    case kEsc: keys.push_back("\x1b"); return 1;  // Esc pressed twice: the second one starts anew
    default: break;
  }
  if (const int alt = AltCode(in[1])) {
    keys.push_back(Extended(alt));
    return 2;
  }
  keys.push_back("\x1b");
  return 1;
}

// A character typed as UTF-8 counts when code page 437 has it above the ASCII range.
std::size_t DecodeUtf8(std::string_view in, std::vector<PcKey>& keys) {
  const auto lead = static_cast<unsigned char>(in[0]);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 1;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= in.size()) return 0;
    const auto next = static_cast<unsigned char>(in[i]);
    if ((next & 0xC0) != 0x80) return i;
    value = (value << 6) | (next & 0x3F);
  }
  const int code = Cp437FromUnicode(value);
  if (code >= 128) keys.push_back(PcKey(1, static_cast<char>(code)));
  return length;
}

std::size_t DecodeOne(KeyDecoder& decoder, std::string_view in, std::vector<PcKey>& keys) {
  const auto b = static_cast<unsigned char>(in[0]);
  if (b == kEsc) return DecodeEscape(decoder, in, keys);
  if (b == 127) {
    keys.push_back("\x08");  // Backspace is 8 on the PC, whichever code the terminal sends
  } else if (b == 0) {
    keys.push_back(Extended(3));  // Ctrl-@
  } else if (b < 0x80) {
    keys.push_back(PcKey(1, static_cast<char>(b)));
  } else {
    return DecodeUtf8(in, keys);
  }
  return 1;
}

// Drops what arrives of an over-long sequence whose start is already gone: the rest of its body,
// then its end as DecodeCsi and DecodeSs3 take it (a control sequence's final byte, or any byte
// after Esc O and digits). A byte that cannot end a control sequence stays, as it does there.
std::size_t SkipRest(KeyDecoder& decoder, std::string_view in) {
  const bool csi = decoder.skipping == Skip::kControlSequence;
  std::size_t i = 0;
  while (i < in.size() && (csi ? InCsiBody(in[i]) : IsDigit(in[i]))) ++i;
  if (i >= in.size()) return i;
  decoder.skipping = Skip::kNothing;
  return (!csi || IsCsiFinal(in[i])) ? i + 1 : i;
}

}  // namespace

void AddKeySequence(KeyDecoder& decoder, std::string_view sequence, const PcKey& key) {
  if (sequence.size() < 2 || sequence[0] != kEsc) return;
  decoder.known.emplace_back(std::string(sequence), key);
}

void DecodeBytes(KeyDecoder& decoder, std::string_view bytes, std::vector<PcKey>& keys) {
  decoder.pending.append(bytes);
  std::size_t at = 0;
  while (at < decoder.pending.size()) {
    const std::string_view rest = std::string_view(decoder.pending).substr(at);
    if (decoder.skipping != Skip::kNothing) {
      at += SkipRest(decoder, rest);  // uses all of rest, or ends the skipping
      continue;
    }
    const std::size_t used = DecodeOne(decoder, rest, keys);
    if (used == 0) break;
    at += used;
  }
  decoder.pending.erase(0, at);
}

void DecodeTimeout(KeyDecoder& decoder, std::vector<PcKey>& keys) {
  const std::string& p = decoder.pending;
  if (p.size() == 1 && p[0] == kEsc) {
    keys.push_back("\x1b");
  } else if (p.size() == 2 && p[0] == kEsc) {
    // Alt with "[" or "O" looks like the start of a sequence until the wait is over.
    if (const int alt = AltCode(p[1])) keys.push_back(Extended(alt));
  }
  decoder.pending.clear();
  decoder.skipping = Skip::kNothing;  // what comes after the wait is typed anew
}

char32_t Cp437ToUnicode(std::uint8_t code) {
  if (code < 32) return kLowGlyphs[code];
  if (code == 127) return 0x2302;
  if (code > 127) return kHighGlyphs[code - 128];
  return code;
}

int Cp437FromUnicode(char32_t character) {
  if (character >= 32 && character < 127) return static_cast<int>(character);
  for (int code = 1; code < 256; ++code) {
    if (code != 32 && Cp437ToUnicode(static_cast<std::uint8_t>(code)) == character) return code;
  }
  return -1;
}

NarrowGlyph Cp437Narrow(std::uint8_t code) {
  if (code >= 179 && code <= 218) return {kBoxLetters[code - 179], true};
  switch (code) {
    case 4: return {'`', true};
    case 7:
    case 249:
    case 250: return {'~', true};
    case 24: return {'-', true};
    case 25: return {'.', true};
    case 26: return {'+', true};
    case 27: return {',', true};
    case 156: return {'}', true};
    case 176:
    case 177:
    case 178: return {'a', true};
    case 219:
    case 220:
    case 221:
    case 222:
    case 223: return {'0', true};
    case 227: return {'{', true};
    case 241: return {'g', true};
    case 242: return {'z', true};
    case 243: return {'y', true};
    case 248: return {'f', true};
    default: break;
  }
  if (code < 32) return {kLowAscii[code], false};
  if (code == 127) return {'^', false};
  if (code > 127) return {kHighAscii[code - 128], false};
  return {static_cast<char>(code), false};
}

}  // namespace platform::terminal
