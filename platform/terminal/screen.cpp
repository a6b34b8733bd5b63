#include "platform/terminal/screen.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/below.h"
#include "platform/console.h"
#include "platform/terminal/capabilities.h"
#include "platform/terminal/curses_screen.h"
#include "platform/terminal/input.h"
#include "platform/terminal/session.h"
#include "platform/terminal/signals.h"

namespace platform::terminal {
namespace {

ScreenState& screen = session.screen;
RowsBelow& nextBelow = session.screen.nextBelow;

void WriteOut(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t sent = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (sent > 0) {
      done += static_cast<std::size_t>(sent);
    } else if (sent < 0 && errno == EAGAIN) {
      pollfd out = {STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, -1);
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the terminal went away; reading reports the hangup
    }
  }
}

// Sends what the writer made; the first bytes of the session go with the modes in one write.
void Send(const std::string& bytes) {
  if (!screen.enterBytes.empty()) {
    screen.enterBytes += bytes;
    WriteOut(screen.enterBytes);
    screen.enterBytes.clear();
    return;
  }
  WriteOut(bytes);
}

void ShowSizeNotice() {
  char needs[48];
  char has[48];
  std::snprintf(needs, sizeof needs, "needs %dx%d,", kColumns, kRows);
  std::snprintf(has, sizeof has, "has %dx%d.", screen.columns, screen.rows);
  const std::string_view text[] = {"Terminal too small:", needs, has, "Alt-Q quits."};
  constexpr int kLines = static_cast<int>(std::size(text));
  if (screen.path == DrawingPath::kCurses) {
    DrawCursesNotice(text, kLines);
  } else {
    Send(WriteNotice(screen.writer, text, kLines, screen.rows, screen.columns));
  }
}

// Where the shell goes on when the last frame stays on the screen: on the terminal's last row
// where that lies below the rows in use, and otherwise where the frame put the cursor (row 1,
// column 1 after the clear of Alt-Q), never on the footer. Nothing where the cursor is there.
void AfterLastFrame(std::string& bytes, bool cursorAtFrame) {
  const int inUse = kRows + std::min(RowsBelowFrame(), kRowsBelowLimit);
  const ConsoleState& console = Console();
  int row = std::clamp(console.row, 1, kRows) - 1;
  int column = std::clamp(console.column, 1, kColumns) - 1;
  if (screen.tooSmall || screen.rows > inUse) {
    row = std::max(screen.rows, 1) - 1;
    column = 0;
  } else if (cursorAtFrame) {
    return;
  }
  CursorAddressOf(row, column, bytes);
}

}  // namespace

int RowsBelowFrame() {
  if (!screen.active || screen.tooSmall) return 0;
  return std::max(screen.rows - kRows, 0);
}

void PresentFrame() {
  if (screen.tooSmall || screen.background) return;
  const ConsoleState& console = Console();
  const int cursorRow = std::clamp(console.row, 1, kRows) - 1;
  const int cursorColumn = std::clamp(console.column, 1, kColumns) - 1;
  nextBelow.count = std::min(RowsBelowFrame(), kRowsBelowLimit);
  for (int i = 0; i < nextBelow.count; ++i) nextBelow.text[i].assign(BelowLine(i));
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      screen.next[r][c] = console.drawn[r][c] ? console.cells[r][c] : kTerminalsOwnCell;
    }
  }
  const FrameCells* shown = screen.frameValid ? &screen.shown : nullptr;
  const RowsBelow* shownBelow = screen.frameValid ? &screen.shownBelow : nullptr;
  if (screen.path == DrawingPath::kCurses) {
    DrawCursesFrame(shown, screen.next, shownBelow, nextBelow, cursorRow, cursorColumn);
  } else {
    Send(WriteFrame(screen.writer, shown, screen.next, cursorRow, cursorColumn, shownBelow,
                    nextBelow));
  }
  std::memcpy(screen.shown, screen.next, sizeof screen.shown);
  screen.shownBelow.count = nextBelow.count;
  for (int i = 0; i < nextBelow.count; ++i) screen.shownBelow.text[i].assign(nextBelow.text[i]);
  screen.frameValid = true;
}

void TakeTerminalSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    screen.rows = size.ws_row;
    screen.columns = size.ws_col;
  } else if (screen.rows == 0) {
    screen.rows = kRows;
    screen.columns = kColumns;
  }
  screen.tooSmall = screen.rows < kRows || screen.columns < kColumns;
  screen.frameValid = false;
  if (screen.tooSmall) session.input.typeAhead.clear();
  if (screen.path == DrawingPath::kCurses) {
    ResizeCursesScreen(screen.rows, screen.columns);
  } else {
    // The terminal may have reflowed what it showed, or shown other things while stopped.
    SetTerminalSize(screen.writer, screen.rows, screen.columns);
    ForgetTerminalState(screen.writer);
  }
  if (screen.tooSmall) ShowSizeNotice();
}

void HandleResize() {
  TakeTerminalSize();
  PresentFrame();
}

void HandleContinue() {
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  screen.background = foreground >= 0 && foreground != getpgrp();
  if (screen.background) return;  // setting modes from there would stop the program again
  if (screen.path == DrawingPath::kCurses) {
    ResumeCursesScreen();
    WriteOut(screen.resumeBytes);
  } else {
    EnterRawMode();
    screen.enterBytes = screen.resumeBytes;  // sent with the whole frame
  }
  session.signals.resized = 1;
}

void RingBell() {
  if (screen.background) return;
  if (screen.path == DrawingPath::kCurses) {
    CursesBell();
    return;
  }
  const std::string bell = TerminfoString("bel");
  Send(bell.empty() ? std::string("\a") : bell);
}

void EndFrames() {
  // Without an alternate screen the last frame stays visible: it must be the final one (the
  // cleared screen after Alt-Q). Where one hides it, nothing more is drawn.
  if (!screen.alternateScreen) PresentFrame();
  if (screen.path == DrawingPath::kCurses) {
    EndCursesScreen();
    WriteOut(screen.modesOff);
    if (!screen.alternateScreen) {
      // ncurses leaves the cursor on the last row, which may be the footer.
      std::string bytes;
      AfterLastFrame(bytes, false);
      WriteOut(bytes);
    }
  } else {
    std::string bytes;
    if (!screen.alternateScreen) AfterLastFrame(bytes, true);
    Send(bytes + screen.leaveBytes);
    RestoreTerminalModes();
  }
  SetRestoreBytes({});
  ForgetModes();
  screen.active = false;
}

}  // namespace platform::terminal
