/*
 * Converts code page 437 bytes to Unicode and back, and picks single-character substitutes where
 * Unicode output is not possible. A glyph is looked up with Cp437ToUnicode for UTF-8 terminals,
 * otherwise with Cp437Narrow, whose line-drawing letter falls back to LineDrawingStandIn when the
 * terminal does not map it. Typed characters go the other way, through Cp437FromUnicode. The
 * tables are constant and indexed by code, so calls may come in any order.
 */
#include "platform/terminal/cp437.h"

#include <string_view>

namespace platform::terminal {
namespace {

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
// Checks lengths only: two swapped characters would still pass and give two codes the wrong glyph.
static_assert(kLowAscii.size() == 32 && kHighAscii.size() == 128 && kBoxLetters.size() == 40);

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t code) {
  if (code < 32) return kLowGlyphs[code];
  if (code == 127) return 0x2302;
  if (code > 127) return kHighGlyphs[code - 128];
  return code;
}

// Searches the glyph tables upwards, so U+00E9 gives 130 and U+2022 gives 7. Control characters
// and U+007F give -1, because those codes stand for pictures here: 127 is found from U+2302
// instead.
int Cp437FromUnicode(char32_t character) {
  if (character >= 32 && character < 127) return static_cast<int>(character);
  for (int code = 1; code < 256; ++code) {
    if (code != 32 && Cp437ToUnicode(static_cast<std::uint8_t>(code)) == character) return code;
  }
  return -1;
}

// When lineDrawing is true, ch is a key into the terminal's line-drawing set, not something to
// print: code 24, the up arrow, gives '-'.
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
  // Codes handled above never get here, so changing their entries in the ASCII tables has no
  // effect.
  if (code < 32) return {kLowAscii[code], false};
  if (code == 127) return {'^', false};
  if (code > 127) return {kHighAscii[code - 128], false};
  return {static_cast<char>(code), false};
}

// Takes the letter, not the code, so codes sharing a letter look alike: 196 and 205 both arrive as
// 'q' and show '-'.
char LineDrawingStandIn(char letter) {
  switch (letter) {
    case 'q': return '-';
    case 'x': return '|';
    case 'a': return ':';
    case 'f': return '\'';
    case 'g': return '#';
    case '~': return 'o';
    case ',': return '<';
    case '+': return '>';
    case '.': return 'v';
    case '-': return '^';
    case '0': return '#';
    case 'y': return '<';
    case 'z': return '>';
    case '{': return '*';
    case '}': return 'f';
    default: return '+';  // corners, tees, crossings and the diamond
  }
}

}  // namespace platform::terminal
