// The keyboard as the key reader sees it.
#pragma once

#include <string>

namespace platform {

// Returns at once: empty when no key is waiting, one character for an ordinary key, or code 0
// followed by the extended code for an extended key.
std::string PollKey();
// Waits without spinning until PollKey has a key to give.
void WaitForKey();
// Clears the NumLock state so that the keypad sends arrows. A terminal has no NumLock state the
// program could change: the terminal host does nothing here.
void ReleaseNumLock();

}  // namespace platform
