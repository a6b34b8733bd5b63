/*
 * Brings the terminal from one console frame to the next by comparing each new frame with a stored
 * copy of the last one and handing the changed rows to the session's drawing path. Taking the
 * terminal's size decides whether frames or a size notice appear, and makes the stored copy
 * invalid. Ending the session lets the path leave while the state still counts as active, because
 * the row counts depend on it.
 */
#include "platform/terminal/frames.h"

#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/terminal/capabilities.h"
#include "platform/terminal/signals.h"

namespace platform::terminal {
void WriteOut(const ScreenState& screen, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so each round goes on from done.
    const ssize_t sent = write(screen.sink, bytes.data() + done, bytes.size() - done);
    if (sent > 0) {
      done += static_cast<std::size_t>(sent);
    } else if (sent < 0 && errno == EAGAIN) {
      pollfd out = {screen.sink, POLLOUT, 0};
      poll(&out, 1, -1);
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the terminal went away; reading reports the hangup
    }
  }
}

namespace {

void ShowSizeNotice(ScreenState& screen) {
  char needs[48];
  char has[48];
  std::snprintf(needs, sizeof needs, "needs %dx%d,", kColumns, kFewestFrameRows);
  std::snprintf(has, sizeof has, "has %dx%d.", screen.columns, screen.rows);
  const std::string_view text[] = {"Terminal too small:", needs, has, "Alt-Q quits."};
  constexpr int kLines = static_cast<int>(std::size(text));
  screen.path->drawNotice(screen, text, kLines);
}

}  // namespace

void AfterLastFrame(const ScreenState& screen, const Frame& last, std::string& bytes,
                    bool cursorAtFrame) {
  const int inUse = FrameRowsInUse(screen);
  int row = last.cursorRow;
  int column = last.cursorColumn;
  // Rows below those in use are free, so the shell can go on at the last one. The max keeps the
  // row at 0 when the size is still 0.
  if (screen.tooSmall || screen.rows > inUse) {
    row = std::max(screen.rows, 1) - 1;
    column = 0;
  } else if (cursorAtFrame) {
    return;
  }
  CursorAddressOf(row, column, bytes);
}

int RowsBelowFrame(const ScreenState& screen) {
  if (!screen.active || screen.tooSmall) return 0;
  return std::max(screen.rows - kRows, 0);
}

int ConsoleRowsShown(const ScreenState& screen) {
  // With 25 console rows, a terminal of 24 rows shows 24 and one of 40 shows 25.
  return std::clamp(screen.rows, kFewestFrameRows, kRows);
}

int FrameRowsInUse(const ScreenState& screen) {
  return ConsoleRowsShown(screen) + std::min(RowsBelowFrame(screen), kRowsBelowLimit);
}

void PresentFrame(ScreenState& screen, const Frame& next) {
  if (screen.tooSmall || screen.background) return;
  Frame& last = screen.shown;
  // A different row count makes the stored copy unusable, so the path gets null and every row
  // stays marked as changed.
  const bool known = screen.frameValid && last.rows == next.rows;
  const FrameCells* shown = known ? &last.cells : nullptr;
  // The console's rows that kept their stamp since the frame shown hold what it shows; the rows
  // below are always compared.
  FrameRows changed = kEveryFrameRow;
  for (int r = 0; known && r < kRows; ++r) {
    if (next.rowStamp[r] != 0 && next.rowStamp[r] == last.rowStamp[r]) changed &= ~(1U << r);
  }
  screen.path->drawFrame(screen, shown, next, changed);
  // The copy is updated only after drawing, since shown points into it and would otherwise already
  // equal next. Rows not marked hold the same cells and are skipped.
  for (int r = 0; r < kFrameRowsLimit; ++r) {
    if ((changed >> r & 1) == 0) continue;
    std::memcpy(last.cells[r], next.cells[r], sizeof next.cells[r]);
    if (r < kRows) last.rowStamp[r] = next.rowStamp[r];
  }
  last.rows = next.rows;
  screen.frameValid = true;
}

void TakeTerminalSize(ScreenState& screen) {
  winsize size{};
  if (ioctl(screen.sink, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    screen.rows = size.ws_row;
    screen.columns = size.ws_col;
  } else if (screen.rows == 0) {
    screen.rows = kRows;
    screen.columns = kColumns;
  }
  screen.tooSmall = screen.rows < kFewestFrameRows || screen.columns < kColumns;
  screen.frameValid = false;
  screen.path->takeSize(screen);
  if (screen.tooSmall) ShowSizeNotice(screen);
}

void ResumeFrames(ScreenState& screen) {
  screen.path->resume(screen);
}

void RingBell(ScreenState& screen) {
  if (screen.background) return;
  screen.path->ringBell(screen);
}

void EndFrames(ScreenState& screen, const Frame& last) {
  // Without an alternate screen the last frame stays visible: it must be the final one (the
  // cleared screen after Alt-Q). Where one hides it, nothing more is drawn.
  if (!screen.alternateScreen) PresentFrame(screen, last);
  screen.path->leave(screen, last);
  SetRestoreBytes({});
  // Cleared after leave, since RowsBelowFrame gives 0 once inactive and AfterLastFrame would then
  // misplace the cursor.
  screen.active = false;
}

}  // namespace platform::terminal
