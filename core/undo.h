// U in the grid: this run's changes taken back, newest first.
#pragma once

#include "core/descriptions.h"
#include "core/loop_state.h"
#include "core/profile.h"

namespace core {

// U in the grid: takes back the newest change of this run not yet taken back, when its byte still
// holds the value the change wrote, and says on row 22 what happened. The change's record is
// loaded first when another one is shown, and the cursor put on its byte.
void UndoLatest(const EditorProfile& profile, const OffsetDescriptions& descriptions,
                LoopState& state);

}  // namespace core
