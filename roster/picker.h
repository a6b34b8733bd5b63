// The roster picker and record loader: an entry is chosen from the list with the arrow keys, and
// its 124 bytes are loaded into the grid, its name bytes and title onto row 1.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/loop_state.h"
#include "roster/entries.h"

namespace roster {

// The entry that a normalised arrow token ("8", "2", "4", "6") selects from entry when count
// entries are listed, already brought into 1 to 15; nothing when the selection stays.
std::optional<int> MoveEntry(std::string_view token, int entry, int count);

// The profile's PickRecord: refreshes the current entry's list name, lets the user pick (Esc
// returns to the loaded entry once one is loaded; Alt-Q ends the program), then loads the chosen
// entry from the file, also when it is the one already loaded.
void PickRecord(RosterState& roster, core::LoopState& state, const std::string& description);
// The profile's ReloadRecord: the entry of EntryIndex read afresh into the grid and row 1.
void ReloadEntry(RosterState& roster, core::LoopState& state);

}  // namespace roster
