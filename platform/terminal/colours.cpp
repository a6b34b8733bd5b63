#include "platform/terminal/colours.h"

namespace platform::terminal {
namespace {

// The ANSI colour of each palette colour (the PC's order is blue first, ANSI's red first).
constexpr std::int8_t kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

Look PaletteLook(ColourMode colours, int fg, int bg) {
  Look look;
  switch (colours) {
    case ColourMode::kNone:
      look = kDefaultLook;
      look.reverse = (bg & 7) == 7;
      break;
    case ColourMode::kEight:
      look.bold = (fg & 15) >= 8;
      look.fg = kAnsi[fg & 7];
      look.bg = kAnsi[bg & 7];
      break;
    case ColourMode::kSixteen:
      look.fg = static_cast<std::int8_t>(kAnsi[fg & 7] + ((fg & 15) >= 8 ? 8 : 0));
      look.bg = kAnsi[bg & 7];
      break;
  }
  return look;
}

}  // namespace platform::terminal
