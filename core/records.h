// The data file opened for a look only, without a terminal, with the records the program lists in
// it: what --compare, --export and --import share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/program_facts.h"
#include "platform/files/read_only_file.h"

namespace core {

// A record byte as the file holds it; kPastEnd where the file ends before it.
constexpr int kPastEnd = -1;
using RecordBytes = std::vector<int>;

// The data file of the current folder, opened for reading only, and its records.
struct DataFileLook {
  std::string Path;  // as resolved in the current folder
  platform::ReadOnlyFile File;
  std::vector<ListedRecord> Records;
};

// Opens the program's data file and lists its records. false, with reason ("ACE.DAT: No such
// file or directory"), when it is missing, not a regular file or cannot be read.
bool LookAtDataFile(const ProgramFacts& facts, DataFileLook& look, std::string& reason);

// Reads into buffer from offset, but nothing at or past the size the file had at its open: every
// read of one look sees the file as that size says, even when it grows meanwhile (or, as in
// /proc, says 0 and yet holds bytes). The bytes read, or -1 with errno set.
long ReadWithinSize(const platform::ReadOnlyFile& file, std::int64_t offset,
                    std::span<std::uint8_t> buffer);

// The bytes of the record at base; false, with reason, when the file cannot be read.
bool ReadRecord(const platform::ReadOnlyFile& file, std::int64_t base, int length,
                RecordBytes& bytes, std::string& reason);

// The program's description texts as the editor shows them and, in named, which offsets of the
// record the file names. false when the file cannot be read: the error report's lines are then
// waiting for platform::WriteExitNotes.
bool ReadShownDescriptions(const ProgramFacts& facts, OffsetDescriptions& texts,
                           std::vector<bool>& named);

}  // namespace core
