#include "core/compare.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "core/byte_text.h"
#include "core/journal.h"
#include "core/printed.h"
#include "core/standard_output.h"
#include "platform/files/read_only_file.h"
#include "platform/run/escape.h"
#include "platform/run/report.h"

namespace core {
namespace {

// The part of the files read at a time for the bytes outside the records.
constexpr std::size_t kBlock = std::size_t{64} * 1024;

// Marks the file offsets that belong to a record.
std::vector<bool> RecordCoverage(const std::vector<ListedRecord>& records, int recordLength) {
  std::int64_t end = 0;
  for (const ListedRecord& record : records) end = std::max(end, record.Base + recordLength);
  std::vector<bool> covered(static_cast<std::size_t>(end), false);
  for (const ListedRecord& record : records) {
    const auto first = covered.begin() + record.Base;
    std::fill(first, first + recordLength, true);
  }
  return covered;
}

void CountOutside(OutsideDifferences& outside, std::int64_t at, int here, int there) {
  if (outside.Count == 0) outside.First = at;
  outside.Last = at;
  ++outside.Count;
  if (here == kPastEnd) ++outside.PastHere;
  if (there == kPastEnd) ++outside.PastThere;
}

// Reads one block of a file at offset; the bytes it held, or -1 with reason set.
long ReadBlock(const platform::ReadOnlyFile& file, std::int64_t offset,
               std::vector<std::uint8_t>& block, std::string& reason) {
  const long got = ReadWithinSize(file, offset, block);
  if (got < 0) reason = std::strerror(errno);
  return got;
}

// The bytes of one block of both files (gotHere and gotThere of them read) that lie in no record
// and differ.
void CompareBlock(std::int64_t at, const std::vector<std::uint8_t>& a, long gotHere,
                  const std::vector<std::uint8_t>& b, long gotThere,
                  const std::vector<bool>& covered, OutsideDifferences& outside) {
  const auto coveredEnd = static_cast<std::int64_t>(covered.size());
  const long got = std::max(gotHere, gotThere);
  // Past every record, equal blocks need no look at each byte.
  if (at >= coveredEnd && gotHere == gotThere &&
      std::memcmp(a.data(), b.data(), static_cast<std::size_t>(got)) == 0) {
    return;
  }
  for (long i = 0; i < got; ++i) {
    const std::int64_t p = at + i;
    if (p < coveredEnd && covered[static_cast<std::size_t>(p)]) continue;
    const int x = i < gotHere ? a[static_cast<std::size_t>(i)] : kPastEnd;
    const int y = i < gotThere ? b[static_cast<std::size_t>(i)] : kPastEnd;
    if (x != y) CountOutside(outside, p, x, y);
  }
}

// Both files block by block up to the longer one's length at the open, every byte that lies in
// no record compared.
bool CompareOutside(const platform::ReadOnlyFile& here, const platform::ReadOnlyFile& there,
                    const std::vector<bool>& covered, OutsideDifferences& outside,
                    std::string& reason) {
  const std::int64_t length = std::max(here.size, there.size);
  const std::int64_t shorter = std::min(here.size, there.size);
  const auto coveredEnd = static_cast<std::int64_t>(covered.size());
  std::vector<std::uint8_t> a(kBlock);
  std::vector<std::uint8_t> b(kBlock);
  for (std::int64_t at = 0; at < length; at += static_cast<std::int64_t>(kBlock)) {
    // Past the shorter file and every record each byte differs: counted without a read.
    if (at >= shorter && at >= coveredEnd) {
      const std::int64_t rest = length - at;
      if (outside.Count == 0) outside.First = at;
      outside.Count += rest;
      outside.Last = length - 1;
      (here.size < there.size ? outside.PastHere : outside.PastThere) += rest;
      return true;
    }
    const long gotHere = ReadBlock(here, at, a, reason);
    const long gotThere = ReadBlock(there, at, b, reason);
    if (gotHere < 0 || gotThere < 0) return false;
    if (gotHere == 0 && gotThere == 0) return true;  // both were cut shorter since the open
    CompareBlock(at, a, gotHere, b, gotThere, covered, outside);
  }
  return true;
}

std::string Value(int byte) {
  return byte == kPastEnd ? "--" : HexByte(static_cast<std::uint8_t>(byte));
}

std::string Place(std::int64_t at) {
  return Printed("0x%04llX %lld", static_cast<unsigned long long>(at), static_cast<long long>(at));
}

std::string ByteLine(const ProgramFacts& facts, const std::vector<ListedRecord>& records,
                     const OffsetDescriptions& texts, const ByteDifference& d) {
  std::string line =
      RecordCalled(facts.RecordLabel(static_cast<int>(d.Record) + 1), records[d.Record].Name) +
      "  offset " + Printed("%03d", d.Offset) + "  " + Place(d.FileOffset) + "  " + Value(d.Here) +
      " -> " + Value(d.There);
  const auto k = static_cast<std::size_t>(d.Offset);
  if (k < texts.size()) line += "  " + platform::EscapeToAscii(texts[k]);
  return line + "\n";
}

std::string OutsideLine(const OutsideDifferences& o, const std::string& hereName,
                        const std::string& thereName) {
  std::string line =
      Printed("outside the records: %lld byte%s differ", o.Count, o.Count == 1 ? "" : "s");
  line +=
      o.Count == 1 ? ", at " + Place(o.First) : ", from " + Place(o.First) + " to " + Place(o.Last);
  if (o.PastHere > 0) line += Printed("; %lld past the end of ", o.PastHere) + hereName;
  if (o.PastThere > 0) line += Printed("; %lld past the end of ", o.PastThere) + thereName;
  return line + "\n";
}

// The listing: a heading, a line per differing record byte, the line for the bytes outside the
// records, and the count.
std::string Listing(const ProgramFacts& facts, const DataFileLook& look,
                    const platform::ReadOnlyFile& other, const std::string& otherName,
                    const OffsetDescriptions& texts, const Comparison& c) {
  const std::string hereName = platform::EscapeForTerminal(look.Path);
  std::string text = hereName +
                     Printed(" (%lld bytes) -> ", static_cast<long long>(look.File.size)) +
                     otherName + Printed(" (%lld bytes)\n", static_cast<long long>(other.size));
  std::set<std::size_t> changed;
  for (const ByteDifference& d : c.InRecords) {
    text += ByteLine(facts, look.Records, texts, d);
    changed.insert(d.Record);
  }
  if (c.Outside.Count > 0) text += OutsideLine(c.Outside, hereName, otherName);
  if (c.InRecords.empty() && c.Outside.Count == 0) return text + "no byte differs\n";
  const bool one = c.InRecords.size() == 1;
  return text + Printed("%zu byte%s in %zu of the %zu records, %lld outside them\n",
                        c.InRecords.size(), one ? " differs" : "s differ", changed.size(),
                        look.Records.size(), static_cast<long long>(c.Outside.Count));
}

}  // namespace

bool CompareFiles(const platform::ReadOnlyFile& here, const platform::ReadOnlyFile& there,
                  const std::vector<ListedRecord>& records, int recordLength,
                  Comparison& comparison, std::string& reason) {
  for (std::size_t r = 0; r < records.size(); ++r) {
    RecordBytes a;
    RecordBytes b;
    if (!ReadRecord(here, records[r].Base, recordLength, a, reason) ||
        !ReadRecord(there, records[r].Base, recordLength, b, reason)) {
      return false;
    }
    for (int k = 0; k < recordLength; ++k) {
      const auto i = static_cast<std::size_t>(k);
      if (a[i] != b[i]) comparison.InRecords.push_back({r, k, records[r].Base + k, a[i], b[i]});
    }
  }
  return CompareOutside(here, there, RecordCoverage(records, recordLength), comparison.Outside,
                        reason);
}

int PrintComparison(const ProgramFacts& facts, const std::string& otherPath) {
  constexpr int kTrouble = 2;
  DataFileLook look;
  std::string reason;
  if (!LookAtDataFile(facts, look, reason)) {
    TellOnStderr(facts, "cannot compare: " + reason);
    return kTrouble;
  }
  const std::string otherName = platform::EscapeForTerminal(otherPath);
  const platform::ReadOnlyFile other = platform::OpenReadOnly(otherPath);
  if (other.error != 0) {
    TellOnStderr(facts, "cannot compare with " + otherName + ": " + other.reason);
    return kTrouble;
  }
  Comparison comparison;
  if (!CompareFiles(look.File, other, look.Records, facts.RecordLength, comparison, reason)) {
    TellOnStderr(facts, "cannot compare: a read failed: " + reason);
    return kTrouble;
  }
  // The descriptions only name the bytes: without them the comparison still stands.
  OffsetDescriptions texts;
  std::vector<bool> named;
  if (!ReadShownDescriptions(facts, texts, named)) {
    platform::WriteExitNotes();
    TellOnStderr(facts, "the bytes are listed without their descriptions");
    texts.clear();
  }
  int error = 0;
  if (!WriteToStdout(Listing(facts, look, other, otherName, texts, comparison), error)) {
    if (error != EPIPE) TellOnStderr(facts, std::string("write error: ") + std::strerror(error));
    return kTrouble;
  }
  return comparison.InRecords.empty() && comparison.Outside.Count == 0 ? 0 : 1;
}

}  // namespace core
