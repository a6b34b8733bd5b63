/*
 * Defines the shared platform state and empties its per-run part.
 */
#include "platform/state.h"

namespace platform {

PlatformState platformState;

void ResetPlatformState() {
  platformState.run = RunState{};
}

}  // namespace platform
