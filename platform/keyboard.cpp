#include "platform/keyboard.h"

#include "platform/host.h"

namespace platform {

std::string PollKey() {
  return HostPollKey();
}

void DiscardTypeAhead() {
  HostDiscardTypeAhead();
}

void WaitForKey() {
  HostWaitForKey();
}

// The PC kept NumLock in the BIOS keyboard status byte. A terminal sends the keypad's arrows as
// arrow keys itself and has no such state for a program to clear, so there is nothing to do.
void ReleaseNumLock() {}

}  // namespace platform
