// The terminal session: the input and the screen of the one terminal a process has, owned here
// and passed to input and frames by reference, and the one wait loop that acts on what a wait
// brings (keys, a resize, a continue after a stop, a hang-up, a terminal too small for the frame).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/devices/keyboard.h"
#include "platform/terminal/frames.h"
#include "platform/terminal/input.h"

namespace platform::terminal {

struct Session {
  InputState input;
  ScreenState screen;
  Frame next;  // the frame taken from the console, kept so that its buffers are reused
};

// What becomes of a key the wait brought: while the size notice shows, the editor sees no key;
// Alt-Q still ends the program.
enum class KeyFate : std::uint8_t { kTaken, kDropped, kQuit };
KeyFate FateOf(const ScreenState& screen, const PcKey& key);

// Takes the frame from the console and the lines below the screen into session.next.
void TakeFrame(Session& session);
// Drops the keys typed before the call, shows the frame and waits for one key, acting on resizes,
// continues and a terminal too small on the way; nothing when the terminal went away.
std::optional<PcKey> NextKey(Session& session);

}  // namespace platform::terminal
