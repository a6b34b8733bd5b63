// The pilot picker and record loader: the ace profile's PickRecord and RecordBaseOf.
#pragma once

#include <string>

#include "core/loop_state.h"

namespace ace {

// What the picker keeps between calls. The start-up owns it and hands it over with the profile.
struct PickerState {
  std::string FirstNameText;   // of the loaded pilot
  std::string SecondNameText;  // of the loaded pilot, from the zero byte that ends its first name
};

// The RecordBase of list row entryIndex (1 to 25), as the AceTable gives it.
int RecordBaseOf(int entryIndex);

// Lets the user choose a pilot by arrows or letters, then loads its record into the grid and its
// names onto row 1, unless it is the pilot already loaded. Alt-Q ends the program here.
void PickRecord(PickerState& picker, core::LoopState& state, const std::string& description);
// The profile's ReloadRecord: the pilot of EntryIndex read afresh into the grid and row 1.
void ReloadPilot(PickerState& picker, core::LoopState& state);

}  // namespace ace
