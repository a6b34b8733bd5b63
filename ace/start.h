// The ace editor's start-up: the whole screen frame, the first pick, then the command loop.
#pragma once

namespace ace {

// Runs the ace editor until Alt-Q. Every run starts from fresh state, so tests can call it again.
// Ends with the error report when KVQ_ACE.DAT is missing or malformed.
[[noreturn]] void Start();

}  // namespace ace
