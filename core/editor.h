// The start-up sequence both programs run once their profile, descriptions and state are set:
// the frame, the program's list, the first pick, then the command loop.
#pragma once

#include <span>

#include "core/descriptions.h"
#include "core/frame_pieces.h"
#include "core/loop.h"
#include "core/profile.h"

namespace core {

// Draws the frame with the program's own pieces (DrawFrame), then its list through drawList with
// the profile's Context, opens the picker on the first record with the cursor on FirstOffset, and
// runs the command loop. Never returns.
[[noreturn]] void RunEditor(const EditorProfile& profile, const OffsetDescriptions& descriptions,
                            LoopState& state, std::span<const ScreenPiece> programPieces,
                            void (*drawList)(void* context));

}  // namespace core
