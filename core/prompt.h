// The byte value prompt: two hexadecimal digits for the highlighted cell, written into the data
// file the moment they are confirmed.
#pragma once

#include <cstdint>

#include "core/loop_state.h"
#include "core/profile.h"

namespace core {

// Prompts for the cell at CursorOffset and sets NextOffset: the offset to edit next (it may lie
// one outside the record), or kEndValueEntry for Esc. Only Enter after exactly two digits that
// differ from CellText changes the byte: it is written at RecordBase + CursorOffset, and once it
// is in the file the change message goes to row 22 and CellText takes the new text. A refused
// write ends the program with the error report and shows no change message.
void ValuePrompt(const EditorProfile& profile, LoopState& state);

// Row 1 shows a byte written below the profile's NameEchoLimit in column k + 2, as its glyph: a
// control code must not move the cursor or clear the screen.
void EchoNameByte(const EditorProfile& profile, int k, std::uint8_t value);

}  // namespace core
