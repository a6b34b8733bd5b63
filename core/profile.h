// The record of per-program values with which the editor core runs, and the screen texts both
// programs share. Each program builds its own profile beside its start-up.
#pragma once

#include <string>

namespace core {

struct LoopState;

struct EditorProfile {
  int RecordLength;                 // bytes per record
  int FirstOffset;                  // lowest offset the cursor can take
  int SkipOffset;                   // offset that is never edited, or kNoSkipOffset
  const char* DescriptionFileName;  // the offset description file
  int DescriptionFirstNumber;       // the number the description file gives offset 0
  int DescriptionLimit;             // entries 0 to DescriptionLimit - 1 can be set
  int DescriptionCount;             // entries of OffsetDescriptions: offsets 0 to RecordLength
  const char* WriteFileName;        // the data file the value prompt writes
  int NameEchoLimit;                // written bytes below this offset are echoed on row 1
  // The program's own state, owned by its start-up; the core only hands it back to the two
  // operations below.
  void* Context;
  // The program's picker and record loader, called with the description of CursorOffset.
  void (*PickRecord)(void* context, LoopState& state, const std::string& description);
  // The 0-based file offset of the first byte of the record with this EntryIndex.
  int (*RecordBaseOf)(const void* context, int entryIndex);
  // The program's record loader: reads the record of EntryIndex afresh from the data file into
  // the grid and row 1, as after a pick, so that the screen shows what the disk holds now.
  void (*ReloadRecord)(void* context, LoopState& state);
  // How many records the program offers, EntryIndex 1 to this count, as its picker lists them.
  int (*RecordCount)(const void* context);
};

constexpr int kNoSkipOffset = -1;

// The profile's plain function pointers made from a program's own operations on its state, the
// Context handed back as that state.
template <class State, void (*Pick)(State&, LoopState&, const std::string&)>
void PickWith(void* context, LoopState& state, const std::string& description) {
  Pick(*static_cast<State*>(context), state, description);
}
template <class State, void (*Reload)(State&, LoopState&)>
void ReloadWith(void* context, LoopState& state) {
  Reload(*static_cast<State*>(context), state);
}

inline constexpr char HelpLine[] =
    "ARROWS - move cursor      ENTER - change bit      L - load ace ";
inline constexpr char ExitHintAtStart[] = "    ALT-Q - exit";
inline constexpr char ExitHintAfterEntry[] = "ALT-Q - exit";
inline constexpr char ValueEntryHelp[] = "ENTER - save bit   Arrows - move cursor   ESC - done";
inline constexpr char PickerInstruction[] =
    " Use arrow keys to select ace and press enter to load. ";
inline constexpr char OffsetPlaceholder[] = "Offset: 000 - Aircraft name";

}  // namespace core
