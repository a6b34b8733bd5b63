// The palette as a terminal shows it: how each of the console's color pairs looks with 16, 8 or
// no colors. Both ways of drawing (the frame writer and ncurses) take a cell's look from here.
#pragma once

#include <cstdint>

namespace platform::terminal {

// kPalette256: the 16 colors drawn with the entries of the 256-color palette nearest to a VGA
// card's colors, which look the same in every terminal; kSixteen: the terminal's own 16.
enum class ColorMode : std::uint8_t { kNone, kEight, kSixteen, kPalette256 };

// How a cell shows: attributes and colors as the terminal takes them (ANSI numbers; -1 is the
// terminal's own color, -2 not known).
struct Look {
  bool bold = false;
  bool reverse = false;
  std::int8_t fg = -2;
  std::int8_t bg = -2;
  bool operator==(const Look&) const = default;
};

// Normal attributes in the terminal's own colors.
constexpr Look kDefaultLook = {false, false, -1, -1};

// The look of palette foreground fg (0-15) on background bg (0-7). With 8 colors the bright
// foregrounds are bold; without colors only the highlight (a light grey background) shows, in
// reverse video.
Look PaletteLook(ColorMode colors, int fg, int bg);

// The entry (16-255) of the 256-color palette nearest to the VGA color of ANSI color ansi (0-15).
int PaletteEntry(int ansi);
// The color of a 256-color palette entry as 0xRRGGBB.
std::uint32_t PaletteRgb(int entry);

}  // namespace platform::terminal
