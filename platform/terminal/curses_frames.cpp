#include "platform/terminal/curses_frames.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <string_view>

#include "platform/terminal/colors.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/signals.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
// term.h names every capability as a macro; the terminal's size here is ScreenState::columns.
#undef columns

namespace platform::terminal {
namespace {

// The pair of an ANSI foreground and background; light grey on black is pair 0 where pair 0 must
// be used.
short PairOf(const ScreenState& screen, int fg, int bg) {
  const int index = (fg ^ 7) * 8 + bg;
  return static_cast<short>(screen.cursesExactPairs ? index + 1 : index);
}

void SetUpColors(ScreenState& screen) {
  if (screen.colors == ColorMode::kNone) return;
  if (!has_colors() || start_color() == ERR) {
    screen.colors = ColorMode::kNone;
    return;
  }
  const bool palette = screen.colors == ColorMode::kPalette256 && COLORS >= 256;
  if (screen.colors == ColorMode::kPalette256 && !palette) screen.colors = ColorMode::kSixteen;
  const int foregrounds = screen.colors == ColorMode::kEight ? 8 : 16;
  screen.cursesExactPairs = COLOR_PAIRS > foregrounds * 8;
  // With the 256-color palette, each ANSI color is drawn with its entry nearest to VGA's.
  const auto color = [palette](int ansi) {
    return static_cast<short>(palette ? PaletteEntry(ansi) : ansi);
  };
  for (int fg = 0; fg < foregrounds; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      const short pair = PairOf(screen, fg, bg);
      if (pair != 0) init_pair(pair, color(fg), color(bg));
    }
  }
}

// Draws code in look at row, column; a look with the terminal's own colors uses pair 0.
void DrawGlyph(const ScreenState& screen, int row, int column, std::uint8_t code,
               const Look& look) {
  const attr_t attributes = (look.bold ? A_BOLD : A_NORMAL) | (look.reverse ? A_REVERSE : A_NORMAL);
  const short pair = look.fg >= 0 ? PairOf(screen, look.fg, look.bg) : short{0};
  wchar_t text[2] = {0, 0};
  if (screen.utf8) {
    text[0] = static_cast<wchar_t>(Cp437ToUnicode(code));
    if (wcwidth(text[0]) != 1) text[0] = 0;
  }
  if (text[0] == 0) {
    const NarrowGlyph narrow = Cp437Narrow(code);
    if (narrow.lineDrawing) {
      mvwaddch(stdscr, row, column,
               NCURSES_ACS(narrow.ch) | attributes | static_cast<chtype>(COLOR_PAIR(pair)));
      return;
    }
    text[0] = static_cast<wchar_t>(static_cast<unsigned char>(narrow.ch));
  }
  cchar_t shown;
  setcchar(&shown, text, attributes, pair, nullptr);
  // The bottom-right cell reports an error because the cursor cannot move past it; it is drawn.
  mvwadd_wch(stdscr, row, column, &shown);
}

void CursesResume(ScreenState& screen) {
  reset_prog_mode();
  WriteOut(screen, screen.resumeBytes);
}

void CursesResize(ScreenState& screen) {
  resizeterm(screen.rows, screen.columns);
  werase(stdscr);
  clearok(curscr, TRUE);  // the terminal may have reflowed what it showed
}

void CursesFrame(ScreenState& screen, const FrameCells* shown, const Frame& next,
                 FrameRows /*changed*/) {
  for (int r = 0; r < std::min(next.rows, kFrameRowsLimit); ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const Cell& cell = next.cells[r][c];
      if ((shown && (*shown)[r][c] == cell) || cell == kTerminalsOwnCell) continue;
      DrawGlyph(screen, r, c, cell.code, LookOfCell(screen.colors, cell));
    }
  }
  wmove(stdscr, next.cursorRow, next.cursorColumn);
  wrefresh(stdscr);
}

void CursesNotice(ScreenState& /*screen*/, const std::string_view* text, int count) {
  werase(stdscr);
  for (int row = 0; row < count; ++row) {
    const int shown = std::min(static_cast<int>(text[row].size()), COLS);
    mvwaddnstr(stdscr, row, 0, text[row].data(), shown);
  }
  wrefresh(stdscr);
}

void CursesBell(ScreenState& /*screen*/) {
  beep();
}

void CursesLeave(ScreenState& screen, const Frame& last) {
  endwin();
  WriteOut(screen, screen.modesOff);
  if (!screen.alternateScreen) {
    // ncurses leaves the cursor on the last row, which may be the footer.
    std::string bytes;
    AfterLastFrame(screen, last, bytes, false);
    WriteOut(screen, bytes);
  }
}

}  // namespace

const DrawingPath kCursesDrawing = {
    .drawFrame = CursesFrame,
    .drawNotice = CursesNotice,
    .takeSize = CursesResize,
    .resume = CursesResume,
    .ringBell = CursesBell,
    .leave = CursesLeave,
    .restoreModes = ForgetModes,  // ncurses gave them back
};

bool StartCursesScreen(ScreenState& screen) {
  del_curterm(cur_term);  // newterm reads the description again
  screen.curses = newterm(nullptr, stdout, stdin);
  if (screen.curses == nullptr) return false;
  set_term(screen.curses);
  // Raw input: Ctrl-C, Ctrl-Z and the other control keys arrive as keys.
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  typeahead(-1);
  curs_set(1);
  SetUpColors(screen);
  return true;
}

}  // namespace platform::terminal
