// The ace editor's start-up: its profile, the whole screen frame, the first pick, then the
// command loop.
#pragma once

#include <string_view>

#include "ace/picker.h"
#include "core/arguments.h"
#include "core/profile.h"

namespace ace {

// The ace editor's values for the core; the picker's state goes with it to PickRecord.
core::EditorProfile AceProfile(PickerState& picker);

// The texts of KVQ_ACE.DAT as the editor shows them.
core::OffsetDescriptions ShownDescriptions(const core::DescriptionWatch* watch);

// What the command line and the journal say of kvq-ace; version is the project version.
core::ProgramFacts Facts(std::string_view version);

// Runs the ace editor until Alt-Q, with state of its own that lives as long as the run.
// Ends with the error report when KVQ_ACE.DAT is missing or malformed.
[[noreturn]] void Start();
// The same with the command line's options (-R).
[[noreturn]] void StartWith(const core::ProgramFacts& facts, const core::RunOptions& options);

// --descriptions: checks KVQ_ACE.DAT as Start reads it, listing every offset when everyOffset;
// the exit status.
int CheckDescriptions(bool everyOffset);

}  // namespace ace
