// The host for real terminals. The terminal description is read with ncurses' terminfo functions;
// keys are read from standard input by hand and decoded by DecodeBytes (input), frames are sent
// in one write() each by the frame writer (screen), and only a terminal the writer cannot serve is
// drawn by ncurses' refresh, for the whole session. Every signal that ends the program gives the
// terminal back first (signals).
#include <errno.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/escape.h"
#include "platform/host.h"
#include "platform/program.h"
#include "platform/terminal/capabilities.h"
#include "platform/terminal/curses_screen.h"
#include "platform/terminal/input.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/session.h"
#include "platform/terminal/signals.h"

namespace platform {
namespace {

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
  throw ProgramExit{2};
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
    if (!terminal::StartCursesScreen()) RefuseTerminalType();
    screen.modesOff = strings.modesOff;
    if (write(STDOUT_FILENO, strings.modesOn.data(), strings.modesOn.size()) < 0) {
      // A terminal that takes no bytes shows no session either; reading reports the hangup.
    }
  }
  screen.resumeBytes = strings.enter;
  screen.leaveBytes = strings.leave;
  screen.alternateScreen = strings.alternateScreen;
  terminal::SetRestoreBytes(strings.leave);
}

}  // namespace

void HostBeginProgram() {
  terminal::InstallSignals();
}

void HostStartScreen() {
  if (!HostInteractive()) {
    std::fprintf(stderr, "%s: needs an interactive terminal of at least %dx%d\n",
                 EscapeForTerminal(program_invocation_short_name).c_str(), kColumns, kRows);
    throw ProgramExit{2};
  }
  terminal::ScreenState& screen = terminal::session.screen;
  std::setlocale(LC_CTYPE, "");
  screen.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  terminal::InstallSignals();
  SetUpSession(screen);
  terminal::RegisterTerminfoKeys();
  screen.active = true;
  // The first frame is drawn when the program first waits, with what it drew by then.
  terminal::TakeTerminalSize();
}

bool HostScreenActive() {
  return terminal::session.screen.active;
}

void HostPresent() {
  if (terminal::session.screen.active) terminal::PresentFrame();
}

std::string HostPollKey() {
  return terminal::TakeKey();
}

void HostDiscardTypeAhead() {
  terminal::DiscardKeys();
}

void HostWaitForKey() {
  HostPresent();
  terminal::AwaitKey();
}

void HostBell() {
  if (terminal::session.screen.active) {
    terminal::RingBell();
  } else if (isatty(STDOUT_FILENO) && write(STDOUT_FILENO, "\a", 1) < 0) {
    // A bell that cannot ring is no failure.
  }
}

bool HostInteractive() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

int HostRowsBelowScreen() {
  return terminal::RowsBelowFrame();
}

void HostShutdown(int) {
  if (!terminal::session.screen.active) return;
  terminal::EndFrames();
}

void HostEndProgram(int status) {
  HostShutdown(status);
  WriteExitNotes();
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace platform
