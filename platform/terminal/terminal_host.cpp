// The host for real terminals: the platform functions the core calls (platform/present.h,
// ReadKey of platform/keyboard.h, Exit of platform/program.h) over the one terminal session. The
// terminal description is read with ncurses' terminfo functions; keys are read from standard input
// by hand and decoded by the key reader (input), frames are sent in one write() each by the frame
// writer (frames), and only a terminal the writer cannot serve is drawn by ncurses' refresh, for
// the whole session. Every signal that ends the program gives the terminal back first (signals).
#include <errno.h>
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "platform/devices/console.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/present.h"
#include "platform/run/escape.h"
#include "platform/run/report.h"
#include "platform/terminal/capabilities.h"
#include "platform/terminal/curses_frames.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/modes.h"
#include "platform/terminal/session.h"
#include "platform/terminal/signals.h"

namespace platform::terminal {
namespace {

// The key sequences the terminal description names take precedence over the built-in forms.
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

}  // namespace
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
    screen.path = &terminal::kWriterDrawing;
    terminal::SetUpFrameWriter(screen.writer, std::move(caps));
    terminal::EnterRawMode();
    screen.enterBytes = strings.enter;
  } else {
    screen.path = &terminal::kCursesDrawing;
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
  screen.path->restoreModes();
}

void Exit(int status) {
  EndScreen();
  terminal::RestoreTerminalModes();  // where raw input was set for a key before the screen
  WriteExitNotes();
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace platform
