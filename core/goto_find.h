// Two prompts of the grid on rows 22 and 23: G asks for an offset to go to, F for a byte value to
// find in this record and the records after it. Both give the help line back when they end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/profile.h"

namespace core {

struct LoopState;

// "Go to offset: " with up to three decimal digits, as row 21 numbers offsets. Enter on an offset
// the cursor can stand on gives it; Enter on any other, or on no digits, beeps and the prompt
// stays. Esc gives nothing and gives the help line back. The prompt leaves row 22 blank.
std::optional<int> GoToPrompt(const EditorProfile& profile);

// A place of the records: the record's EntryIndex and the offset in it.
struct RecordPlace {
  int EntryIndex;
  int Offset;
};

// The next place after the cursor whose byte is value, among the offsets the cursor can stand
// on: the rest of the record on screen (its cells read back from the console), the records after
// it in the picker's order, read from the data file as the loader reads them (bytes past the
// file's end as 0), and round again to the start of the record on screen, up to the cursor.
std::optional<RecordPlace> FindNext(const EditorProfile& profile, const LoopState& state,
                                    std::uint8_t value);

// "Find byte: " with two hexadecimal digits; Enter with none looks for the byte of the last find
// again. The cursor goes to the next place that holds it, in another record loaded as the picker
// loads it, and row 22 names the place ("Found 3F at offset 012 of pilot 7") or says
// "3F is in no record". Esc leaves the cursor where it is.
void FindPrompt(const EditorProfile& profile, LoopState& state);

}  // namespace core
