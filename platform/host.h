// What differs between the scripted test platform and the real terminal. Exactly one of the two
// host libraries (platform/script or platform/terminal) is linked into each binary; both define
// every function below.
#pragma once

#include <string>

namespace platform {

// Called once by RunProgram before the program starts, before any terminal mode changes: the
// real terminal installs its signal handlers here.
void HostBeginProgram();
// Called once by SelectTextMode: the real terminal starts its full-screen session here.
void HostStartScreen();
// True once HostStartScreen has run and until the session is shut down.
bool HostScreenActive();
// Brings the terminal up to what the console holds. Called before the program waits, pauses or
// sleeps, so that nothing waits unseen.
void HostPresent();
// A key that is waiting, or an empty text: one character, or code 0 and the extended code.
// Returns at once.
std::string HostPollKey();
// Drops every key that is waiting now. Returns at once.
void HostDiscardTypeAhead();
// Blocks until HostPollKey has a key to give (the terminal shows the screen first). The scripted
// host throws ScriptExhausted when its keys are used up, so no test can hang.
void HostWaitForKey();
// Rings the bell once.
void HostBell();
// True when both keyboard input and screen output are an interactive console.
bool HostInteractive();
// Ends the session before the program exits with status (restores the terminal).
void HostShutdown(int status);
// Called by EndProgram before it throws ProgramExit. The real terminal ends the session and the
// process here, with nothing of the program left to unwind (its files are closed between steps);
// the scripted host returns, so that the test running the program sees the exit.
void HostEndProgram(int status);
// The rows the terminal has below the 80x25 screen (where BelowLine shows), 0 where it has 25 or
// fewer, where it is too small, and while no screen session is active.
int HostRowsBelowScreen();

}  // namespace platform
