// --export[=all]: the records of the data file as a CSV table (RFC 4180) on stdout, for a
// spreadsheet, in the form --import reads back.
#pragma once

#include <string>
#include <vector>

#include "core/descriptions.h"
#include "core/program_facts.h"
#include "core/records.h"

namespace core {

// The table: a header row ("pilot", "label", "name", then "005 Rank" for each offset in columns),
// then one row per record in list order with its list index, label, name and each byte in
// decimal (empty past the end of the file). Rows end in CR LF. false, with reason, when a read
// fails.
bool ExportTable(const ProgramFacts& facts, const DataFileLook& look,
                 const OffsetDescriptions& texts, const std::vector<bool>& columns,
                 std::string& table, std::string& reason);

// --export (the offsets the description file names) or --export=all (every offset): the table on
// stdout, status 0; 1 when the data file or the description file cannot be read, or stdout fails.
int PrintExport(const ProgramFacts& facts, bool allOffsets);

}  // namespace core
