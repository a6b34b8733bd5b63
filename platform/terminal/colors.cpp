#include "platform/terminal/colors.h"

namespace platform::terminal {
namespace {

// The ANSI color of each palette color (the PC's order is blue first, ANSI's red first).
constexpr std::int8_t kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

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
      look.fg = static_cast<std::int8_t>(kAnsi[fg & 7] + ((fg & 15) >= 8 ? 8 : 0));
      look.bg = kAnsi[bg & 7];
      break;
  }
  return look;
}

}  // namespace platform::terminal
