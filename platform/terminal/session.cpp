// The host for real terminals. The terminal description is read with ncurses' terminfo functions;
// keys are read from standard input by hand and decoded by the key reader (input), frames are sent
// in one write() each by the frame writer (frames), and only a terminal the writer cannot serve is
// drawn by ncurses' refresh, for the whole session. Every signal that ends the program gives the
// terminal back first (signals).
#include "platform/terminal/session.h"

#include <errno.h>
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/devices/console.h"
#include "platform/devices/lines_below.h"
#include "platform/devices/present.h"
#include "platform/files/file_facts.h"
#include "platform/run/escape.h"
#include "platform/run/program.h"
#include "platform/run/report.h"
#include "platform/terminal/capabilities.h"
#include "platform/terminal/curses_frames.h"
#include "platform/terminal/modes.h"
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
  if (screen.path == DrawingPath::kWriter) EnterRawMode();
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
    for (int c = 0; c < kColumns; ++c) {
      frame.cells[r][c] = console.drawn[r][c] ? console.cells[r][c] : kTerminalsOwnCell;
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

void RegisterTerminfoKeys(InputState& input) {
  struct KeyCap {
    const char* name;
    int code;
  };
  static constexpr KeyCap kCaps[] = {
      {"kcuu1", kKeyUp},         {"kcud1", kKeyDown},        {"kcub1", kKeyLeft},
      {"kcuf1", kKeyRight},      {"khome", kKeyHome},        {"kend", kKeyEnd},
      {"kpp", kKeyPageUp},       {"knp", kKeyPageDown},      {"kich1", kKeyInsert},
      {"kdch1", kKeyDelete},     {"kcbt", kKeyShiftTab},     {"kf1", kKeyF1},
      {"kf2", kKeyF1 + 1},       {"kf3", kKeyF1 + 2},        {"kf4", kKeyF1 + 3},
      {"kf5", kKeyF1 + 4},       {"kf6", kKeyF1 + 5},        {"kf7", kKeyF1 + 6},
      {"kf8", kKeyF1 + 7},       {"kf9", kKeyF1 + 8},        {"kf10", kKeyF10},
      {"kf11", kKeyF11},         {"kf12", kKeyF12},          {"kLFT5", kKeyCtrlLeft},
      {"kRIT5", kKeyCtrlRight},  {"kHOM5", kKeyCtrlHome},    {"kEND5", kKeyCtrlEnd},
      {"kPRV5", kKeyCtrlPageUp}, {"kNXT5", kKeyCtrlPageDown}};
  for (const KeyCap& cap : kCaps) {
    const std::string sequence = TerminfoString(cap.name);
    if (!sequence.empty()) AddKeySequence(input.reader.decoder, sequence, ExtendedKey(cap.code));
  }
  const std::string enter = TerminfoString("kent");
  if (!enter.empty()) AddKeySequence(input.reader.decoder, enter, CharKey('\r'));
}

}  // namespace platform::terminal

namespace platform {
namespace {

terminal::Session session;

// Says why the terminal cannot be used: TERM unset (or empty), or a type that terminfo does not
// know or that cannot address the cursor, named as escaped text.
[[noreturn]] void RefuseTerminalType() {
  terminal::ForgetModes();
  const char* type = std::getenv("TERM");
  const std::string program = EscapeForTerminal(program_invocation_short_name);
  if (type == nullptr || *type == '\0') {
    std::fprintf(stderr, "%s: TERM is not set\n", program.c_str());
  } else {
    std::fprintf(stderr, "%s: cannot use the terminal type \"%s\"\n", program.c_str(),
                 EscapeForTerminal(type).c_str());
  }
  Exit(2);
}

// Chooses the drawing path and sets the terminal's modes, with the signal handlers told first how
// to give the terminal back.
void SetUpSession(terminal::ScreenState& screen) {
  terminal::SignalsHeld held;
  terminal::SaveTerminalModes();
  if (!terminal::LoadTerminalDescription()) RefuseTerminalType();
  screen.colors = terminal::ChooseColorMode();
  const terminal::SessionStrings strings = terminal::ReadSessionStrings();
  terminal::Capabilities caps;
  if (terminal::ReadCapabilities(screen.utf8, screen.colors, caps)) {
    screen.path = terminal::DrawingPath::kWriter;
    terminal::SetUpFrameWriter(screen.writer, std::move(caps));
    terminal::EnterRawMode();
    screen.enterBytes = strings.enter;
  } else {
    screen.path = terminal::DrawingPath::kCurses;
    if (!terminal::StartCursesScreen(screen)) RefuseTerminalType();
    screen.modesOff = strings.modesOff;
    terminal::WriteOut(screen, strings.modesOn);
  }
  screen.resumeBytes = strings.enter;
  screen.leaveBytes = strings.leave;
  screen.alternateScreen = strings.alternateScreen;
  terminal::SetRestoreBytes(strings.leave);
}

}  // namespace

void BeginHost() {
  terminal::InstallSignals();
}

void StartScreen() {
  if (!Interactive()) {
    std::fprintf(stderr, "%s: needs an interactive terminal of at least %dx%d\n",
                 EscapeForTerminal(program_invocation_short_name).c_str(), kColumns,
                 terminal::kFewestFrameRows);
    Exit(2);
  }
  terminal::ScreenState& screen = session.screen;
  std::setlocale(LC_CTYPE, "");
  screen.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  terminal::InstallSignals();
  SetUpSession(screen);
  terminal::RegisterTerminfoKeys(session.input);
  screen.active = true;
  // The first frame is drawn when the program first waits, with what it drew by then.
  terminal::TakeTerminalSize(screen);
}

bool ScreenActive() {
  return session.screen.active;
}

void PresentFrame() {
  if (!session.screen.active) return;
  terminal::TakeFrame(session);
  terminal::PresentFrame(session.screen, session.next);
}

PcKey ReadKey(CursorKeys cursorKeys) {
  session.input.reader.cursorKeysAtOnce = cursorKeys == CursorKeys::kOnlyMove;
  std::optional<PcKey> key;
  if (session.screen.active) {
    key = terminal::NextKey(session);
  } else {
    terminal::TemporaryRawInput raw;
    key = terminal::NextKey(session);
  }
  if (!key) Exit(128 + SIGHUP);  // the terminal went away, as a hang-up signal says
  return *key;
}

void RingBell() {
  if (session.screen.active) {
    terminal::RingBell(session.screen);
  } else if (isatty(STDOUT_FILENO) && write(STDOUT_FILENO, "\a", 1) < 0) {
    // A bell that cannot ring is no failure.
  }
}

bool Interactive() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

int RowsBelowScreen() {
  return terminal::RowsBelowFrame(session.screen);
}

void EndScreen() {
  terminal::ScreenState& screen = session.screen;
  if (!screen.active) return;
  terminal::TakeFrame(session);
  terminal::EndFrames(screen, session.next);
  if (screen.path == terminal::DrawingPath::kWriter) {
    terminal::RestoreTerminalModes();
  } else {
    terminal::ForgetModes();  // ncurses gave them back
  }
}

void Exit(int status) {
  EndScreen();
  terminal::RestoreTerminalModes();  // where raw input was set for a key before the screen
  WriteExitNotes();
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace platform
