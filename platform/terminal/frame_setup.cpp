// The frame writer's tables, made once from the terminal's strings, and what it knows of the
// terminal's size and state.
#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/terminal/frame_writer.h"

namespace platform::terminal {
namespace {

// The writer's output buffers are reserved once, so that writing a frame allocates nothing.
constexpr std::size_t kOutReserve = 32768;

// A select-graphic sequence: Esc [ parameters m, with digits and semicolons only.
bool IsSgr(std::string_view text) {
  if (text.size() < 3 || text[0] != '\x1b' || text[1] != '[' || text.back() != 'm') return false;
  return std::all_of(text.begin() + 2, text.end() - 1,
                     [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
}

bool EndsInSgr(std::string_view text) {
  const std::size_t start = text.rfind("\x1b[");
  return start != std::string_view::npos && IsSgr(text.substr(start));
}

// Whether sgr0 is a select-graphic sequence that resets everything, colors included.
bool ResetsColors(std::string_view reset) {
  const std::size_t start = reset.rfind("\x1b[");
  if (start == std::string_view::npos || !IsSgr(reset.substr(start))) return false;
  const std::string_view parameters = reset.substr(start + 2);
  return parameters == "m" || parameters.starts_with("0;") || parameters.starts_with("0m");
}

}  // namespace

void SetRowBelow(FrameCells& cells, int i, std::string_view text) {
  Cell* row = cells[kRows + std::clamp(i, 0, kRowsBelowLimit - 1)];
  for (int c = 0; c < kColumns; ++c) {
    const auto at = static_cast<std::size_t>(c);
    row[c] = {at < text.size() ? static_cast<std::uint8_t>(text[at]) : std::uint8_t{' '},
              kOwnColors, kOwnColors};
  }
}

Look LookOfCell(ColorMode colors, const Cell& cell) {
  return cell.fg == kOwnColors ? kDefaultLook : PaletteLook(colors, cell.fg, cell.bg);
}

void SetUpFrameWriter(FrameWriter& writer, Capabilities caps) {
  FrameWriter& w = writer;
  w.caps = std::move(caps);
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      Look& look = w.looks[fg][bg];
      look = PaletteLook(w.caps.colors, fg, bg);
      // A dark color on light grey as the reverse of light grey on it: "rev" is shorter than
      // the two colors where those take many bytes.
      if (w.caps.colors == ColorMode::kPalette256 && !w.caps.reverse.empty() && bg == 7 && fg < 8 &&
          look.fg >= 0) {
        look = PaletteLook(w.caps.colors, 7, fg);
        look.reverse = true;
      }
    }
  }
  w.usesAcs = false;
  for (int code = 0; code < 256; ++code) {
    int same = 0;
    while (w.caps.glyph[same] != w.caps.glyph[code] ||
           w.caps.glyphAcs[same] != w.caps.glyphAcs[code]) {
      ++same;
    }
    w.glyphClass[code] = static_cast<std::uint8_t>(same);
    w.blankGlyph[code] = w.caps.glyph[code] == " " && !w.caps.glyphAcs[code];
    // REP repeats the last character the terminal took. Only an ASCII glyph outside the line set:
    // some terminals that have REP (tmux) repeat nothing after a character of several bytes.
    const std::string& glyph = w.caps.glyph[code];
    w.repeatable[code] = w.caps.repeatsLast && !w.caps.glyphAcs[code] && glyph.size() == 1 &&
                         glyph[0] >= ' ' && glyph[0] < 127;
    w.usesAcs = w.usesAcs || w.caps.glyphAcs[code];
  }
  // Without "bce" a cleared screen has the terminal's own background, which only the writer's
  // looks without colors have.
  w.erasesInColor = w.caps.colors == ColorMode::kNone || w.caps.backColorErase;
  w.resetEndsAcs =
      !w.caps.exitAcs.empty() && w.caps.resetAttributes.find(w.caps.exitAcs) != std::string::npos;
  w.resetEndsInSgr = EndsInSgr(w.caps.resetAttributes);
  w.resetGivesOwnColors = ResetsColors(w.caps.resetAttributes);
  for (int color = 0; color < 16; ++color) w.sgrForeground[color] = IsSgr(w.caps.foreground[color]);
  for (int color = 0; color < 8; ++color) w.sgrBackground[color] = IsSgr(w.caps.background[color]);
  w.sgrBold = IsSgr(w.caps.bold);
  w.sgrReverse = IsSgr(w.caps.reverse);
  w.sgrExitReverse = IsSgr(w.caps.exitReverse);
  w.sgrDefaultColors = IsSgr(w.caps.defaultColors);
  for (auto& row : w.cursorAtKnown) row.reset();
  w.columnAtKnown.reset();
  w.out.reserve(kOutReserve);
  w.spare.reserve(kOutReserve);
  w.spareWhole.reserve(kOutReserve);
  w.state = TerminalState{};
  w.anyFrame = w.ownCellsLost = false;
}

void ForgetTerminalState(FrameWriter& writer) {
  writer.ownCellsLost = writer.anyFrame;
  writer.state = TerminalState{};
  writer.state.acs = writer.usesAcs ? AcsState::kUnknown : AcsState::kOff;
}

void SetTerminalSize(FrameWriter& writer, int rows, int columns) {
  writer.largerThanFrame = rows > kRows || columns > kColumns;
  writer.widerThanFrame = columns > kColumns;
}

}  // namespace platform::terminal
