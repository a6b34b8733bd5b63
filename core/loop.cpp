#include "core/loop.h"

#include "core/colors.h"
#include "core/grid.h"
#include "core/keys.h"
#include "core/prompt.h"
#include "platform/console.h"
#include "platform/program.h"

namespace core {
namespace {

const std::string Blanks80(80, ' ');

bool IsSkipOffset(const EditorProfile& profile, int offset) {
  return profile.SkipOffset != kNoSkipOffset && offset == profile.SkipOffset;
}

// Value entry: the prompt cell after cell until Esc, or until a move lands on the SkipOffset.
void ValueEntry(const EditorProfile& profile, const OffsetDescriptions& descriptions,
                LoopState& state) {
  platform::SetCursor(23, 1);
  platform::WriteText(Blanks80);
  platform::SetCursor(23, 27);
  platform::SetColors(LabelColor);
  platform::WriteText(ValueEntryHelp);
  for (;;) {
    ValuePrompt(profile, state);
    MoveCursor(state, state.CursorOffset, descriptions[state.CursorOffset], true);
    if (state.NextOffset == kEndValueEntry) break;
    state.CursorOffset = state.NextOffset;
    if (state.CursorOffset > profile.RecordLength - 1) state.CursorOffset = profile.FirstOffset;
    if (state.CursorOffset < profile.FirstOffset) state.CursorOffset = profile.RecordLength - 1;
    MoveCursor(state, state.CursorOffset, descriptions[state.CursorOffset], true);
    if (IsSkipOffset(profile, state.NextOffset)) break;
  }
  platform::SetCursor(22, 1);
  platform::WriteText(Blanks80);
  platform::SetCursor(23, 1);
  platform::WriteText(Blanks80);
  platform::SetColors(LabelColor);
  platform::SetCursor(23, 1);
  platform::WriteText(HelpLine);
  platform::SetCursor(23, 68);
  platform::WriteText(ExitHintAfterEntry);
}

}  // namespace

int MoveUp(const EditorProfile& profile, int k) {
  int n = k - 16;
  if (n < profile.FirstOffset) {
    while (n < profile.RecordLength) n += 16;
    n -= 16;
  }
  return n;
}

int MoveDown(const EditorProfile& profile, int k) {
  int n = k + 16;
  if (n > profile.RecordLength - 1) {
    do n -= 16;
    while (n > 15 + profile.FirstOffset);
  }
  return n;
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
    }
    state.PendingCursor = kNoPendingCursor;
    const KeyToken token = NormaliseToken(ReadKeyToken());
    const int k = state.CursorOffset;
    if (token == "L") {
      state.PreviousEntry = state.EntryIndex;
      profile.PickRecord(state, descriptions[k]);
      // The cell text is always read afresh: a picker that reloaded the same record may show a
      // value another program wrote since, and a new record must not get the old cell painted in.
      // On the same record the highlight is redrawn where it stood, so nothing needs restoring.
      state.CellText.clear();
      state.PendingCursor = state.EntryIndex == state.PreviousEntry ? k : profile.FirstOffset;
    } else if (token == "8") {
      state.PendingCursor = MoveUp(profile, k);
    } else if (token == "2") {
      state.PendingCursor = MoveDown(profile, k);
    } else if (token == "4") {
      state.PendingCursor = MoveLeft(profile, k);
    } else if (token == "6") {
      state.PendingCursor = MoveRight(profile, k);
    } else if (token == "AQ") {
      platform::ClearText();
      platform::EndProgram();
    } else if (token == "\r") {
      if (IsSkipOffset(profile, k)) {
        state.CursorOffset = profile.SkipOffset + 1;
        MoveCursor(state, state.CursorOffset, descriptions[state.CursorOffset], true);
      } else {
        ValueEntry(profile, descriptions, state);
      }
    }
  }
}

}  // namespace core
