// The frame writer as a session's drawing path: its bytes go out in one write() each, in the raw
// input the session sets by hand (modes), which it gives back at the end.
#include <string>
#include <string_view>

#include "platform/terminal/capabilities.h"
#include "platform/terminal/frames.h"
#include "platform/terminal/modes.h"

namespace platform::terminal {
namespace {

// Sends what the writer made; the first bytes of the session go with the modes in one write.
void Send(ScreenState& screen, const std::string& bytes) {
  if (!screen.enterBytes.empty()) {
    screen.enterBytes += bytes;
    WriteOut(screen, screen.enterBytes);
    screen.enterBytes.clear();
    return;
  }
  WriteOut(screen, bytes);
}

void WriterFrame(ScreenState& screen, const FrameCells* shown, const Frame& next,
                 FrameRows changed) {
  Send(screen, WriteFrame(screen.writer, shown, next.cells, next.cursorRow, next.cursorColumn,
                          next.rows, changed));
}

void WriterNotice(ScreenState& screen, const std::string_view* lines, int count) {
  Send(screen, WriteNotice(screen.writer, lines, count, screen.rows, screen.columns));
}

void WriterSize(ScreenState& screen) {
  // The terminal may have reflowed what it showed, or shown other things while stopped.
  SetTerminalSize(screen.writer, screen.rows, screen.columns);
  ForgetTerminalState(screen.writer);
}

void WriterResume(ScreenState& screen) {
  EnterRawMode();
  screen.enterBytes = screen.resumeBytes;  // sent with the whole frame
}

void WriterBell(ScreenState& screen) {
  const std::string bell = TerminfoString("bel");
  Send(screen, bell.empty() ? std::string("\a") : bell);
}

void WriterLeave(ScreenState& screen, const Frame& last) {
  std::string bytes;
  if (!screen.alternateScreen) AfterLastFrame(screen, last, bytes, true);
  Send(screen, bytes + screen.leaveBytes);
}

}  // namespace

const DrawingPath kWriterDrawing = {
    .drawFrame = WriterFrame,
    .drawNotice = WriterNotice,
    .takeSize = WriterSize,
    .resume = WriterResume,
    .ringBell = WriterBell,
    .leave = WriterLeave,
    .restoreModes = RestoreTerminalModes,
};

}  // namespace platform::terminal
