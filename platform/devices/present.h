// What the platform needs of a screen, with the keyboard's ReadKey the seam to the host. Exactly
// one of the two hosts (platform/script or platform/terminal) is linked into each binary; both
// define every function below.
#pragma once

namespace platform {

// Called once by RunProgram before the program starts, before any terminal mode changes: the
// real terminal installs its signal handlers here.
void BeginHost();
// Called once by SelectTextMode: the real terminal starts its full-screen session here.
void StartScreen();
// True once StartScreen has run and until EndScreen.
bool ScreenActive();
// Brings the terminal up to what the console holds. Called before the program waits, pauses or
// sleeps, so that nothing waits unseen.
void PresentFrame();
// The rows the terminal has below the 80x25 screen (where the lines below the screen show), 0
// where it has 25 or fewer, where it is too small, and while no screen session is active.
int RowsBelowScreen();
// Rings the bell once.
void RingBell();
// True when both keyboard input and screen output are an interactive console.
bool Interactive();
// Ends the screen session (gives the terminal back); nothing where none is active.
void EndScreen();
// Ends the program with status: the way out of EndProgram, of the error report, of a hang-up and
// of a terminal that cannot be used. The terminal host ends the screen session, gives the modes
// back, writes the exit notes and ends the process at once (_exit): nothing of the program is
// left to unwind, its files being closed between steps. The scripted host throws ProgramExit, so
// that the test running the program sees the exit and its status.
[[noreturn]] void Exit(int status);

}  // namespace platform
