/*
 * Copies a program's facts into the run's journal and runs the start-up steps in order. The static
 * screen is drawn before the first pick, and the command loop starts only once that pick has
 * returned.
 */
#include "core/editor.h"

#include <string>

#include "core/loop.h"

namespace core {

void BeginRunJournal(RunJournal& journal, const ProgramFacts& facts) {
  journal.Program = std::string(facts.Name);
  journal.DataName = std::string(facts.DataFile);
  journal.RecordWord = std::string(facts.Record);
  journal.RecordLabel = facts.RecordLabel;
}

void RunEditor(const EditorProfile& profile, const OffsetDescriptions& descriptions,
               LoopState& state, std::span<const ScreenPiece> programPieces,
               void (*drawList)(void* context)) {
  DrawFrame(programPieces);
  drawList(profile.Context);

  state.EntryIndex = 1;
  // Stays 0 for the whole first pick and becomes 1 only afterwards.
  state.LoadedFlag = 0;
  state.CursorOffset = profile.FirstOffset;
  state.PreviousEntry = 0;
  profile.PickRecord(profile.Context, state,
                     descriptions[static_cast<std::size_t>(state.CursorOffset)]);
  state.PendingCursor = profile.FirstOffset;
  state.LoadedFlag = 1;
  CommandLoop(profile, descriptions, state);
}

}  // namespace core
