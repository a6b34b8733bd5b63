#include "platform/terminal/colors.h"

#include <initializer_list>

namespace platform::terminal {
namespace {

// The ANSI color of each palette color (the palette's order is blue first, ANSI's red first).
constexpr std::int8_t kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The colors a VGA card shows, by ANSI color number.
constexpr std::uint32_t kVgaRgb[16] = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

// The levels of the palette's 6x6x6 color cube (entries 16-231).
constexpr int kCubeLevel[6] = {0, 95, 135, 175, 215, 255};

int Channel(std::uint32_t rgb, int shift) {
  return static_cast<int>((rgb >> shift) & 0xFF);
}

}  // namespace

Look PaletteLook(ColorMode colors, int fg, int bg) {
  Look look;
  switch (colors) {
    case ColorMode::kNone:
      look = kDefaultLook;
      look.reverse = (bg & 7) == 7;
      break;
    case ColorMode::kEight:
      look.bold = (fg & 15) >= 8;
      look.fg = kAnsi[fg & 7];
      look.bg = kAnsi[bg & 7];
      break;
    case ColorMode::kSixteen:
    case ColorMode::kPalette256:
      look.fg = static_cast<std::int8_t>(kAnsi[fg & 7] + ((fg & 15) >= 8 ? 8 : 0));
      look.bg = kAnsi[bg & 7];
      break;
  }
  return look;
}

std::uint32_t PaletteRgb(int entry) {
  if (entry >= 232) {  // the grey ramp
    const auto grey = static_cast<std::uint32_t>(8 + 10 * (entry - 232));
    return grey << 16 | grey << 8 | grey;
  }
  const int cube = entry - 16;
  return static_cast<std::uint32_t>(kCubeLevel[cube / 36] << 16 | kCubeLevel[cube / 6 % 6] << 8 |
                                    kCubeLevel[cube % 6]);
}

int PaletteEntry(int ansi) {
  const std::uint32_t want = kVgaRgb[ansi & 15];
  int best = 16;
  long bestDistance = -1;
  for (int entry = 16; entry < 256; ++entry) {
    long distance = 0;
    for (int shift : {16, 8, 0}) {
      const long d = Channel(want, shift) - Channel(PaletteRgb(entry), shift);
      distance += d * d;
    }
    if (bestDistance < 0 || distance < bestDistance) {
      best = entry;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace platform::terminal
