/*
 * Supplies the fixed sizes, offsets and file names for two kinds of data file, leaving record
 * picking and record positions to the caller's functions.
 */
#include "core/profile.h"

namespace core {

// The cursor runs from 1 to 92, so offset 0 cannot be edited.
EditorProfile AceProfile(void (*pick)(LoopState&, const std::string&), int (*baseOf)(int)) {
  return EditorProfile{
      .RecordLength = 93,
      .FirstOffset = 1,
      .SkipOffset = kNoSkipOffset,
      .GridRows = 6,
      .DescriptionFileName = "KVQ_ACE.DAT",
      .DescriptionFirstNumber = 0,
      .DescriptionLimit = 94,
      .DescriptionCount = 94,
      .WriteFileName = "ACE.DAT",
      .NameEchoLimit = 20,
      .PickRecord = pick,
      .RecordBaseOf = baseOf,
  };
}

// The cursor runs from 0 to 123, and value entry stops at 16.
EditorProfile RosterProfile(void (*pick)(LoopState&, const std::string&), int (*baseOf)(int)) {
  return EditorProfile{
      .RecordLength = 124,
      .FirstOffset = 0,
      .SkipOffset = 16,
      .GridRows = 8,
      .DescriptionFileName = "KVQ_ROS.DAT",
      .DescriptionFirstNumber = 1,
      .DescriptionLimit = 124,
      .DescriptionCount = 125,
      .WriteFileName = "roster.DAT",
      .NameEchoLimit = 17,
      .PickRecord = pick,
      .RecordBaseOf = baseOf,
  };
}

}  // namespace core
