// The start-up sequence both programs run: the run's journal set up from the program's facts,
// then, once their profile, descriptions and state are set, the frame, the program's list, the
// first pick and the command loop.
#pragma once

#include <span>

#include "core/descriptions.h"
#include "core/frame_pieces.h"
#include "core/journal.h"
#include "core/loop_state.h"
#include "core/profile.h"
#include "core/program_facts.h"

namespace core {

// Sets up the run's journal for a program: its name, data file and record word come from facts.
void BeginRunJournal(RunJournal& journal, const ProgramFacts& facts);

// Draws the frame with the program's own pieces (DrawFrame), then its list through drawList with
// the profile's Context, opens the picker on the first record with the cursor on FirstOffset, and
// runs the command loop. Never returns.
[[noreturn]] void RunEditor(const EditorProfile& profile, const OffsetDescriptions& descriptions,
                            LoopState& state, std::span<const ScreenPiece> programPieces,
                            void (*drawList)(void* context));

}  // namespace core
