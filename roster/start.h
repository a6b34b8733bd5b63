// The roster editor's start-up: its profile and the whole program from the first screen to the
// command loop.
#pragma once

#include <string_view>

#include "core/arguments.h"
#include "core/descriptions.h"
#include "core/profile.h"
#include "roster/entries.h"

namespace roster {

// The roster editor's values for the core; the scan's results go with it to PickRecord and
// RecordBaseOf.
core::EditorProfile RosterProfile(RosterState& roster);

// The texts of KVQ_ROS.DAT as the editor shows them (the name bytes share the first one's).
core::OffsetDescriptions ShownDescriptions(const core::DescriptionWatch* watch);

// What the command line and the journal say of tzroster; version is the project version.
core::ProgramFacts Facts(std::string_view version);

// Reads KVQ_ROS.DAT, draws the screen, scans ROSTER.DAT, runs the first pick and then the command
// loop; ends only through the program end (Alt-Q) or the error report. Its state lives as long as
// the run.
[[noreturn]] void Start();
// The same with the command line's options (-R).
[[noreturn]] void StartWith(const core::ProgramFacts& facts, const core::RunOptions& options);

// The texts as the editor shows them: the sixteen name bytes share the text of the first.
void ShareNameDescription(core::OffsetDescriptions& texts);

// --descriptions: checks KVQ_ROS.DAT as Start reads it, listing every offset when everyOffset;
// the exit status.
int CheckDescriptions(bool everyOffset);

}  // namespace roster
