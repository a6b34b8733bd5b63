// The pilot picker and record loader: the ace profile's PickRecord and RecordBaseOf.
#pragma once

#include <string>

#include "core/loop.h"

namespace ace {

// Forgets the pilot list and the loaded pilot's first name; the start-up calls it before
// anything else, so that every run starts from nothing.
void ResetPicker();
// Stores list row i (1 to 25): its label and its RecordBase.
void StorePilot(int i, const std::string& label, int recordBase);
const std::string& PilotLabel(int i);
// The RecordBase of list row entryIndex (1 to 25).
int RecordBaseOf(int entryIndex);

// Lets the user choose a pilot by arrows or letters, then loads its record into the grid and its
// names onto row 1, unless it is the pilot already loaded. Alt-Q ends the program here.
void PickRecord(core::LoopState& state, const std::string& description);

}  // namespace ace
