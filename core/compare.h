// --compare OTHER: the bytes of the listed records that differ between the data file of the
// current folder and another file, record by record, then one line for the differing bytes
// outside every record. Needs no terminal; both files are opened for reading only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/program_facts.h"
#include "core/records.h"
#include "platform/files/read_only_file.h"

namespace core {

// One differing byte of a record; a value is kPastEnd where that file ends before the byte.
struct ByteDifference {
  std::size_t Record = 0;  // place in the list (list index - 1)
  int Offset = 0;          // record offset
  std::int64_t FileOffset = 0;
  int Here = 0;
  int There = 0;
};

// The differing bytes outside every record, counted.
struct OutsideDifferences {
  std::int64_t Count = 0;
  std::int64_t First = 0;  // file offsets of the first and the last
  std::int64_t Last = 0;
  std::int64_t PastHere = 0;   // of them past the end of the file here
  std::int64_t PastThere = 0;  // past the end of the other file
};

struct Comparison {
  std::vector<ByteDifference> InRecords;  // in list order, then by offset
  OutsideDifferences Outside;
};

// Compares every byte of both files: those of the records (each of length recordLength, at its
// base) one by one, the rest counted. false, with reason, when a read fails.
bool CompareFiles(const platform::ReadOnlyFile& here, const platform::ReadOnlyFile& there,
                  const std::vector<ListedRecord>& records, int recordLength,
                  Comparison& comparison, std::string& reason);

// --compare: the comparison on stdout. 0 when the files are equal, 1 when they differ, 2 when
// either cannot be read (the reason on stderr).
int PrintComparison(const ProgramFacts& facts, const std::string& otherPath);

}  // namespace core
