// The roster editor's start-up: the whole program from the first screen to the command loop.
#pragma once

namespace roster {

// Reads KVQ_ROS.DAT, draws the screen, scans ROSTER.DAT, runs the first pick and then the command
// loop; ends only through the program end (Alt-Q) or the error report. Resets all of the
// program's state first, so it can run again in the same process.
void Start();

}  // namespace roster
