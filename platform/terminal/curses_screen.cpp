#include "platform/terminal/curses_screen.h"

#include <algorithm>
#include <cwchar>

#include "platform/terminal/colors.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/session.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace platform::terminal {
namespace {

ScreenState& screen = session.screen;

// The pair of an ANSI foreground and background; light grey on black is pair 0 where pair 0 must
// be used.
short PairOf(int fg, int bg) {
  const int index = (fg ^ 7) * 8 + bg;
  return static_cast<short>(screen.cursesExactPairs ? index + 1 : index);
}

void SetUpColors() {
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
      const short pair = PairOf(fg, bg);
      if (pair != 0) init_pair(pair, color(fg), color(bg));
    }
  }
}

// Draws code in look at row, column; a look with the terminal's own colors uses pair 0.
void DrawGlyph(int row, int column, std::uint8_t code, const Look& look) {
  const attr_t attributes = (look.bold ? A_BOLD : A_NORMAL) | (look.reverse ? A_REVERSE : A_NORMAL);
  const short pair = look.fg >= 0 ? PairOf(look.fg, look.bg) : short{0};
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

}  // namespace

bool StartCursesScreen() {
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
  SetUpColors();
  return true;
}

void ResumeCursesScreen() {
  reset_prog_mode();
}

void ResizeCursesScreen(int height, int width) {
  resizeterm(height, width);
  werase(stdscr);
  clearok(curscr, TRUE);  // the terminal may have reflowed what it showed
}

void DrawCursesFrame(const FrameCells* shown, const FrameCells& next, const RowsBelow* shownBelow,
                     const RowsBelow& below, int cursorRow, int cursorColumn) {
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const Cell& cell = next[r][c];
      if ((shown && (*shown)[r][c] == cell) || cell == kTerminalsOwnCell) continue;
      DrawGlyph(r, c, cell.code, PaletteLook(screen.colors, cell.fg, cell.bg));
    }
  }
  for (int i = 0; i < std::min(below.count, kRowsBelowLimit); ++i) {
    const std::string& text = below.text[i];
    const std::string* before =
        shownBelow && i < shownBelow->count ? &shownBelow->text[i] : nullptr;
    for (int c = 0; c < kColumns; ++c) {
      const auto at = static_cast<std::size_t>(c);
      const char code = at < text.size() ? text[at] : ' ';
      if (before && code == (at < before->size() ? (*before)[at] : ' ')) continue;
      DrawGlyph(kRows + i, c, static_cast<std::uint8_t>(code), kDefaultLook);
    }
  }
  wmove(stdscr, cursorRow, cursorColumn);
  wrefresh(stdscr);
}

void DrawCursesNotice(const std::string_view* text, int count) {
  werase(stdscr);
  for (int row = 0; row < count; ++row) {
    const int shown = std::min(static_cast<int>(text[row].size()), COLS);
    mvwaddnstr(stdscr, row, 0, text[row].data(), shown);
  }
  wrefresh(stdscr);
}

void CursesBell() {
  beep();
}

void EndCursesScreen() {
  endwin();
}

}  // namespace platform::terminal
