// The select loop both pickers run: mark the selection, show its facts below the screen, read a
// key, end on Alt-Q, and move, return to the loaded record on Esc, or take the selection on Enter.
#pragma once

#include <optional>

#include "core/frame_pieces.h"
#include "core/keys.h"
#include "core/loop_state.h"

namespace core {

// Runs until Enter, or Esc once a record is loaded (LoadedFlag 1), which selects
// backTo(PreviousEntry). mark(entry, marked) draws or clears the mark of a list row;
// inspect(entry) fills the lines below the screen; move(entry, token) gives the row a key
// selects, nothing when the selection stays. A row is unmarked before the selection leaves it.
template <class Mark, class Inspect, class Move, class BackTo>
void SelectRecord(LoopState& state, Mark mark, Inspect inspect, Move move, BackTo backTo) {
  for (;;) {
    mark(state.EntryIndex, true);
    inspect(state.EntryIndex);
    const KeyToken token =
        NormaliseToken(ReadKeyToken(platform::CursorKeys::kOnlyMove, DropNotice::kShown));
    QuitOnAltQ(token);
    const bool back = token == kTokenEsc && state.LoadedFlag == 1;
    const bool enter = token == kTokenEnter || back;
    const std::optional<int> next =
        back ? std::optional<int>(backTo(state.PreviousEntry)) : move(state.EntryIndex, token);
    if (next || enter) mark(state.EntryIndex, false);
    if (next) state.EntryIndex = *next;
    if (enter) return;
  }
}

}  // namespace core
