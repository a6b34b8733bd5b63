// What a program tells about itself: its names, its data and description files, and the records
// it lists. The command line, the journal of a run and the actions after the run take it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/descriptions.h"
#include "core/journal.h"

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

// What a program tells about itself; each program fills one in.
struct ProgramFacts {
  std::string_view Name;             // the command, "kvq-ace"
  std::string_view Version;          // the project version, "1.2.0"
  std::string_view Edits;            // "the 93-byte pilot records of ACE.DAT"
  std::string_view DataFile;         // the game file read and written, "ACE.DAT"
  std::string_view DescriptionFile;  // the description file read, "KVQ_ACE.DAT"
  std::string_view Record;           // what the picker loads, "pilot"
  std::string_view PickerLetters;    // letters that jump in the picker, or empty
  // --descriptions: checks the description file and returns the exit status; every offset is
  // listed for --descriptions=all. Every program sets it.
  int (*CheckDescriptions)(bool everyOffset) = nullptr;
  // The records a change may lie in: the file offset of record number n's first byte (n as the
  // list numbers it), or -1 when there is no such record; offsets FirstOffset to RecordLength - 1
  // of a record are the ones the editor writes.
  std::int64_t (*BaseOfRecord)(int record) = nullptr;
  // The label of record number n as the list and row 1 show it ("Pilot G1", "Entry 3").
  RecordLabeler RecordLabel = nullptr;
  int RecordLength = 0;
  int FirstOffset = 0;
  // --compare, --export, --import: the records of the list and the shown description texts;
  // every program sets them.
  RecordLister ListRecords = nullptr;
  DescriptionReader ReadDescriptions = nullptr;
};

}  // namespace core
