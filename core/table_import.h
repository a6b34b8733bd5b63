// --import FILE: a table as --export writes it, and as a spreadsheet saves it again, read and
// checked against the data file of the current folder, and the plan of the bytes it changes. The
// table is refused as a whole, before anything is written, at its first fault.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/program_facts.h"
#include "platform/files/file_seam.h"

namespace core {

// One byte the import changes.
struct ImportChange {
  int RecordIndex = 0;      // list index, 1 to the number of records
  std::string RecordLabel;  // as the list shows it
  std::string RecordName;   // as the change journal names it
  int RecordOffset = 0;
  std::int64_t FileOffset = 0;
  std::uint8_t Now = 0;  // the byte the data file holds there (0 past its end, as the editor reads)
  std::uint8_t New = 0;
};

// What the import changes, read from one data file: a write must find that file still there, with
// each byte still holding Now.
struct ImportPlan {
  std::string DataPath;               // absolute path of the data file
  platform::FileIdentity Identity;    // of the data file the Now values were read from
  std::vector<ImportChange> Changes;  // by list index, then by record offset
};

// Reads the table at csvPath and plans its changes to the data file. Nothing, with refusal set
// ("changes.csv line 7: ..."), when the table or the data file cannot be read or the table has a
// fault: an unknown column or record, a value that is not a number from 0 to 255, a record
// named twice, a row of the wrong width.
std::optional<ImportPlan> PlanImport(const ProgramFacts& facts, const std::string& csvPath,
                                     std::string& refusal);

// --import FILE: with readOnly (-R) the plan printed as --history shows changes, status 0;
// otherwise refused until the journaled write is there. Status 1 on a refusal.
int RunImport(const ProgramFacts& facts, const std::string& csvPath, bool readOnly);

}  // namespace core
