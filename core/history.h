// --history and --undo: the change journal of the data file in the current folder read back after
// the run, without a terminal.
#pragma once

#include "core/program_facts.h"

namespace core {

// --history: the journal's entries for the data file of the current folder on stdout. Status 0,
// or 1 when the journal or stdout fails.
int PrintHistory(const ProgramFacts& facts);
// --undo, --undo=N: takes back the newest count changes not taken back, newest first, each
// printed as history shows it. A change that cannot be taken back (its byte changed since, its
// file replaced or shortened, its offset in no record) is named on stderr, marked kept in the
// journal and passed over, with every older change of the same byte. 0 when at least one was
// taken back and none passed over, else 1.
int UndoAfterRun(const ProgramFacts& facts, int count);

}  // namespace core
