// The signals that end the program and are no crash, and the critical section that holds them.
#pragma once

#include <signal.h>

namespace platform {

// The signals whose default action ends the process and that are no crash. The terminal host
// gives the terminal back on each and ends with status 128 + the signal.
sigset_t EndingSignals();

// Marks a step that an ending signal must not cut short (a byte written and synced): those
// signals wait until EndCritical. Fail ends the section first, so the report never holds them.
void BeginCritical();
void EndCritical();

}  // namespace platform
