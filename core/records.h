// The records a program's list offers, known without a terminal, and the data file opened for a
// look only: what --compare, --export and --import share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/descriptions.h"
#include "platform/files/read_only_file.h"

namespace core {

// One record of the list, in list order (the list index is its place + 1).
struct ListedRecord {
  std::string Label;      // as the list shows it: "Pilot G1", a roster entry's name
  std::string Name;       // as the change journal and --history name it
  std::int64_t Base = 0;  // 0-based file offset of its first byte
};

// The first bytes of the data file a program's lister is given: every record and name a list
// reaches lies within them.
constexpr std::size_t kHeadWindow = std::size_t{256} * 1024;

// The program's records from the data file's first bytes (bytes past them read as zero) and the
// file's whole length.
using RecordLister = std::vector<ListedRecord> (*)(std::span<const std::uint8_t> head,
                                                   std::int64_t fileLength);
// The description texts as the editor shows them, read with the editor's reader (which ends the
// program with the error report when the file is missing or malformed).
using DescriptionReader = OffsetDescriptions (*)(const DescriptionWatch* watch);

// A record byte as the file holds it; kPastEnd where the file ends before it.
constexpr int kPastEnd = -1;
using RecordBytes = std::vector<int>;

// The data file of the current folder, opened for reading only, and its records.
struct DataFileLook {
  std::string Path;  // as resolved in the current folder
  platform::ReadOnlyFile File;
  std::vector<ListedRecord> Records;
};

struct ProgramFacts;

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

// "kvq-ace: " and text on standard error, with a line end.
void TellOnStderr(const ProgramFacts& facts, const std::string& text);

}  // namespace core
