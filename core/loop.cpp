#include "core/loop.h"

#include <optional>

#include "core/colors.h"
#include "core/frame_pieces.h"
#include "core/goto_find.h"
#include "core/grid.h"
#include "core/inspector.h"
#include "core/keys.h"
#include "core/layout.h"
#include "core/message_row.h"
#include "core/prompt.h"
#include "core/undo.h"
#include "platform/devices/console.h"
#include "platform/files/byte_files.h"

namespace core {
namespace {

// The first test matters because kNoSkipOffset is -1, a value NextOffset can also take when a move
// goes left from offset 0.
bool IsSkipOffset(const EditorProfile& profile, int offset) {
  return profile.SkipOffset != kNoSkipOffset && offset == profile.SkipOffset;
}

// Value entry: the prompt cell after cell until Esc, or until a move lands on the SkipOffset.
void ValueEntry(const EditorProfile& profile, const OffsetDescriptions& descriptions,
                LoopState& state) {
  const std::string blanks(kScreenWidth, ' ');
  PutText(kMessageRow, 1, blanks);  // a notice of the load or of U goes
  PutText(kPromptRow, 1, blanks);
  platform::SetColors(LabelColor);
  PutText(kPromptRow, kValueEntryHelpColumn, ValueEntryHelp);
  for (;;) {
    ValuePrompt(profile, state);
    MoveCursor(state, state.CursorOffset, descriptions[state.CursorOffset], true);
    if (state.NextOffset == kEndValueEntry) break;
    state.CursorOffset = state.NextOffset;
    if (state.CursorOffset > profile.RecordLength - 1) state.CursorOffset = profile.FirstOffset;
    if (state.CursorOffset < profile.FirstOffset) state.CursorOffset = profile.RecordLength - 1;
    MoveCursor(state, state.CursorOffset, descriptions[state.CursorOffset], true);
    InspectCursor(profile, state);
    if (IsSkipOffset(profile, state.NextOffset)) break;
  }
  // A refused write's notice stays until the next key.
  if (!state.KeepMessage) PutText(kMessageRow, 1, blanks);
  state.KeepMessage = false;
  PutText(kPromptRow, 1, blanks);
  platform::SetColors(LabelColor);
  PutText(kPromptRow, 1, HelpLine);
  PutText(kPromptRow, kExitHintColumn, ExitHintAfterEntry);
}

// G: the cursor goes to the offset asked for, and value entry opens there unless Enter in the grid
// would open none (the SkipOffset, a read-only run); Esc in the prompt leaves the cursor.
void GoToAndEdit(const EditorProfile& profile, const OffsetDescriptions& descriptions,
                 LoopState& state) {
  const std::optional<int> target = GoToPrompt(profile);
  if (!target) return;
  state.CursorOffset = *target;
  MoveCursor(state, *target, descriptions[*target], false);
  InspectCursor(profile, state);
  if (!IsSkipOffset(profile, *target) && !platform::ReadOnlyData()) {
    ValueEntry(profile, descriptions, state);
  }
}

}  // namespace

int MoveUp(const EditorProfile& profile, int k) {
  return RowUp(k, profile.FirstOffset, profile.RecordLength);
}

int MoveDown(const EditorProfile& profile, int k) {
  return RowDown(k, profile.FirstOffset, profile.RecordLength);
}

int MoveLeft(const EditorProfile& profile, int k) {
  const int n = k - 1;
  return n < profile.FirstOffset ? profile.RecordLength - 1 : n;
}

int MoveRight(const EditorProfile& profile, int k) {
  const int n = k + 1;
  return n > profile.RecordLength - 1 ? profile.FirstOffset : n;
}

void CommandLoop(const EditorProfile& profile, const OffsetDescriptions& descriptions,
                 LoopState& state) {
  for (;;) {
    if (state.PendingCursor != kNoPendingCursor) {
      state.CursorOffset = state.PendingCursor;
      MoveCursor(state, state.CursorOffset, descriptions[state.CursorOffset], false);
      InspectCursor(profile, state);
    }
    state.PendingCursor = kNoPendingCursor;
    const KeyToken token =
        NormaliseToken(ReadKeyToken(platform::CursorKeys::kOnlyMove, DropNotice::kSilent));
    QuitOnAltQ(token);
    const int k = state.CursorOffset;
    if (token == kTokenList) {
      state.PreviousEntry = state.EntryIndex;
      profile.PickRecord(profile.Context, state, descriptions[k]);
      // The cell text is always read afresh: a picker that reloaded the same record may show a
      // value another program wrote since, and a new record must not get the old cell painted in.
      // On the same record the highlight is redrawn where it stood, so nothing needs restoring.
      state.CellText.clear();
      state.PendingCursor = state.EntryIndex == state.PreviousEntry ? k : profile.FirstOffset;
    } else if (token == kStepUp) {
      state.PendingCursor = MoveUp(profile, k);
    } else if (token == kStepDown) {
      state.PendingCursor = MoveDown(profile, k);
    } else if (token == kStepLeft) {
      state.PendingCursor = MoveLeft(profile, k);
    } else if (token == kStepRight) {
      state.PendingCursor = MoveRight(profile, k);
    } else if (token == kTokenUndo) {
      UndoLatest(profile, descriptions, state);
    } else if (token == kTokenGoTo) {
      GoToAndEdit(profile, descriptions, state);
    } else if (token == kTokenFind) {
      FindPrompt(profile, state);
    } else if (token == kTokenEnter) {
      if (IsSkipOffset(profile, k)) {
        state.CursorOffset = profile.SkipOffset + 1;
        MoveCursor(state, state.CursorOffset, descriptions[state.CursorOffset], true);
        InspectCursor(profile, state);
      } else if (platform::ReadOnlyData()) {
        ShowReadOnlyRefusal();
      } else {
        ValueEntry(profile, descriptions, state);
      }
    }
  }
}

}  // namespace core
