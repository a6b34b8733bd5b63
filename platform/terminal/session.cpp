#include "platform/terminal/session.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/devices/console.h"
#include "platform/devices/lines_below.h"
#include "platform/files/file_facts.h"
#include "platform/run/program.h"
#include "platform/terminal/signals.h"

namespace platform::terminal {
namespace {

// How often a program that runs in the background looks whether it is in the foreground again.
constexpr int kBackgroundCheckMs = 100;

// After a stop, and now and then while in the background: in the foreground, sets the session's
// modes again and returns true, for the size to be taken and the whole frame drawn; in the
// background, draws nothing (setting modes from there would stop the program again).
bool ActOnContinue(ScreenState& screen) {
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  screen.background = foreground >= 0 && foreground != getpgrp();
  if (screen.background) return false;
  ResumeFrames(screen);
  return true;
}

// Acts on what the signal handlers recorded; true when the whole frame is to be drawn again.
bool ActOnSignals(Session& session) {
  ScreenState& screen = session.screen;
  if (!screen.active) return false;
  bool resumed = false;
  if (signalState.continued != 0 || screen.background) {
    signalState.continued = 0;
    resumed = ActOnContinue(screen);
  }
  if ((signalState.resized == 0 && !resumed) || screen.background) return false;
  signalState.resized = 0;
  TakeTerminalSize(screen);
  ForgetFileFacts();  // the lines below the screen may show again
  if (screen.tooSmall) session.input.typeAhead.clear();
  return true;
}

}  // namespace

KeyFate FateOf(const ScreenState& screen, const PcKey& key) {
  if (!screen.tooSmall) return KeyFate::kTaken;
  return key == ExtendedKey(kKeyAltQ) ? KeyFate::kQuit : KeyFate::kDropped;
}

void TakeFrame(Session& session) {
  Frame& frame = session.next;
  const ConsoleState& console = Console();
  // On a terminal of 24 rows a cursor on row 25 shows on row 24, the last the terminal has.
  frame.cursorRow = std::clamp(console.row, 1, ConsoleRowsShown(session.screen)) - 1;
  frame.cursorColumn = std::clamp(console.column, 1, kColumns) - 1;
  const int below = std::min(RowsBelowFrame(session.screen), kRowsBelowLimit);
  frame.rows = FrameRowsInUse(session.screen);
  for (int i = 0; i < below; ++i) SetRowBelow(frame.cells, i, LineBelowScreen(i));
  // Only the rows that changed since this frame last took them are taken again.
  for (int r = 0; r < kRows; ++r) {
    const std::uint64_t stamp = console.rowStamp[r];
    if (stamp != 0 && frame.rowStamp[r] == stamp) continue;
    const bool* drawn = console.drawn[r];
    if (std::find(drawn, drawn + kColumns, false) == drawn + kColumns) {
      std::copy_n(console.cells[r], kColumns, frame.cells[r]);  // the row is the program's whole
    } else {
      for (int c = 0; c < kColumns; ++c) {
        frame.cells[r][c] = drawn[c] ? console.cells[r][c] : kTerminalsOwnCell;
      }
    }
    frame.rowStamp[r] = stamp;
  }
}

std::optional<PcKey> NextKey(Session& session) {
  InputState& input = session.input;
  ScreenState& screen = session.screen;
  bool stale = true;  // the frame is yet to be shown
  ActOnSignals(session);
  if (!DropTypedKeys(input)) return std::nullopt;
  for (;;) {
    stale = ActOnSignals(session) || stale;
    if (stale && screen.active) {
      TakeFrame(session);
      PresentFrame(screen, session.next);
      stale = false;
    }
    // In the background no key is read (the read would stop the program while the shell has the
    // terminal): the wait is for the continue that brings it to the foreground, which a shell
    // gives without a signal, so the program looks again now and then.
    const int wake = signalState.wakePipe[0];
    const bool readKeys = !screen.background || wake < 0;
    const InputResult got =
        NextInput(input, wake, readKeys, screen.background ? kBackgroundCheckMs : -1);
    if (got.event == InputEvent::kHangUp) return std::nullopt;
    if (got.event != InputEvent::kKey) continue;
    const KeyFate fate = FateOf(screen, got.key);
    if (fate == KeyFate::kTaken) return got.key;
    if (fate == KeyFate::kQuit) QuitWithAltQ();
  }
}

}  // namespace platform::terminal
