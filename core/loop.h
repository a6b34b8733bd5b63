// The editor command loop: the grid's keys, read until Alt-Q.
#pragma once

#include "core/descriptions.h"
#include "core/loop_state.h"
#include "core/profile.h"

namespace core {

// Cursor moves over the grid within FirstOffset to RecordLength - 1, wrapping per column or row.
int MoveUp(const EditorProfile& profile, int k);
int MoveDown(const EditorProfile& profile, int k);
int MoveLeft(const EditorProfile& profile, int k);
int MoveRight(const EditorProfile& profile, int k);

// Reads keys and moves the cursor, reopens the picker on "L", runs value entry on Enter and ends
// the program on Alt-Q. Never returns.
[[noreturn]] void CommandLoop(const EditorProfile& profile, const OffsetDescriptions& descriptions,
                              LoopState& state);

}  // namespace core
