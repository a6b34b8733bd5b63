// The inspector: two lines below the 80x25 screen, for terminals taller than 25 rows, with what
// the screen does not show: the data file as resolved, its length and whether this user may write
// it, and the byte under the cursor in the forms a hex editor user reads. Both calls return at
// once, touching no file, when the terminal has no rows below the screen (the lines are emptied
// then, so that a terminal made taller shows none of an older place). The file's facts are
// the ones the file layer keeps (KeptFileFactsOf): looked up after a load, an edit and a resize,
// and at most once a second besides, so that a key costs no look at the file system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/profile.h"
#include "platform/files/file_facts.h"

namespace core {

// In the editor: the file line with the cursor's place in the file, then the byte under the
// cursor for CursorOffset of the loaded record. The bytes are the grid's: CellText and the next
// cell read back from the console; at the record's last offset the next byte is the file's byte
// behind the record.
void InspectCursor(const EditorProfile& profile, const LoopState& state);
// In the picker: the file line (and listNote behind it, such as "15 of 20 entries listed"), then
// the selected record's place in the file.
void InspectSelection(std::string_view fileName, int entryIndex, int recordBase, int recordLength,
                      std::string_view listNote = {});

// Where the second byte of the 16-bit value lies when it is not the record's own.
enum class WordMark { kNone, kNextRecord, kPastTheFile };

// The pieces of the lines, each as it is shown; every line fits 80 columns.
// "ACE.DAT  2676 bytes = 0x0A74  read-only", or why the file is not there or cannot be read;
// under -R (platform::ReadOnlyData) a missing file is one that nothing creates.
std::string FileLine(const platform::FileFacts& facts);
// "at 0x0517 1303 = 0x0516 + offset 001": the file offset in hex (and in decimal), the record base
// in hex and the offset in the record in decimal, as the offset line numbers it.
std::string PlaceText(int recordBase, int offset, bool withDecimal);
// The file line and the place, the place without its decimal form where both would not fit.
std::string FileAndPlaceLine(const platform::FileFacts& facts, int recordBase, int offset);
// "u8  65  s8  +65  bin 01000001  'A'": unsigned, signed, binary and the byte's glyph.
std::string ByteText(std::uint8_t value);
// "le16 4241h 16961 +16961": low then high byte, unsigned and signed, with " (hi: next record)"
// or " (hi: past the file)" by the mark; "le16 --" with no high byte.
std::string WordText(std::uint8_t low, std::optional<std::uint8_t> high,
                     WordMark mark = WordMark::kNone);
// "record 3  base 0x02E8 744  to 0x0344 836", and a note when the file ends before the record.
std::string SelectionLine(int entryIndex, int recordBase, int recordLength,
                          const platform::FileFacts& facts);

}  // namespace core
