// The state the command loop shares with the pickers, the value prompt, U and the checked write.
#pragma once

#include <cstddef>
#include <string>

#include "core/journal.h"
#include "platform/files/file_seam.h"

namespace core {

constexpr int kNoPendingCursor = 999;
constexpr int kEndValueEntry = 1000;
constexpr int kNoFindValue = -1;

// One instance, owned by the program's start-up and handed to the core by reference.
struct LoopState {
  int CursorOffset = 0;                  // offset under the grid cursor
  int PendingCursor = kNoPendingCursor;  // where to draw the cursor on the next pass
  std::string CellText;                  // text of the highlighted cell; empty: none to restore
  int HighlightedOffset = 0;             // the cell MoveCursor last highlighted
  int NextOffset = kEndValueEntry;       // the value prompt's result
  int EntryIndex = 1;                    // the picker's selection
  int PreviousEntry = 0;                 // the selection before the picker was reopened
  int LoadedFlag = 0;                    // 1 once a record has been loaded
  platform::FileIdentity LoadedFile;     // the data file the shown record was read from
  std::size_t RecordPresent = 0;         // bytes of the shown record that lay inside the file
  bool KeepMessage = false;              // row 22 holds a refusal that outlives value entry
  std::string RecordName;                // the loaded record's name as row 1 shows it
  int FindValue = kNoFindValue;          // the byte F looked for last
  RunJournal Journal;                    // this run's changes and how the journal fares
};

}  // namespace core
