#include "core/compare.h"

#include <gtest/gtest.h>

#include "platform/files/read_only_file.h"
#include "test_support.h"

namespace {

using namespace testing_support;
using core::kPastEnd;

class CompareTest : public TempDirTest {
 protected:
  // Two records of 4 bytes, listed out of file order: the first at 8, the second at 0. Bytes 4
  // to 7 and from 12 on lie outside both.
  const std::vector<core::ListedRecord> records_ = {{"Eight", "", 8}, {"Zero", "", 0}};

  core::Comparison Compare(const Bytes& here, const Bytes& there) {
    WriteBytes("here", here);
    WriteBytes("there", there);
    core::Comparison comparison;
    std::string reason;
    EXPECT_TRUE(core::CompareFiles(platform::OpenReadOnly("here"), platform::OpenReadOnly("there"),
                                   records_, 4, comparison, reason))
        << reason;
    return comparison;
  }
};

using Difference = std::tuple<std::size_t, int, std::int64_t, int, int>;

std::vector<Difference> Listed(const core::Comparison& c) {
  std::vector<Difference> list;
  for (const core::ByteDifference& d : c.InRecords) {
    list.emplace_back(d.Record, d.Offset, d.FileOffset, d.Here, d.There);
  }
  return list;
}

Bytes Sixteen() {
  Bytes bytes(16);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0x10 + i);
  return bytes;
}

TEST_F(CompareTest, RecordBytesOneByOneInListOrderTheRestCounted) {
  Bytes changed = Sixteen();
  changed[1] = 0xAA;   // second record, offset 1
  changed[5] = 0xBB;   // outside
  changed[10] = 0xCC;  // first record, offset 2
  changed[14] = 0xDD;  // outside
  const core::Comparison c = Compare(Sixteen(), changed);
  EXPECT_EQ(Listed(c), (std::vector<Difference>{{0, 2, 10, 0x1A, 0xCC}, {1, 1, 1, 0x11, 0xAA}}));
  EXPECT_EQ(c.Outside.Count, 2);
  EXPECT_EQ(c.Outside.First, 5);
  EXPECT_EQ(c.Outside.Last, 14);
  EXPECT_EQ(c.Outside.PastHere + c.Outside.PastThere, 0);

  const core::Comparison same = Compare(Sixteen(), Sixteen());
  EXPECT_TRUE(same.InRecords.empty());
  EXPECT_EQ(same.Outside.Count, 0);
}

TEST_F(CompareTest, BytesPastAFilesEndAreMissingOnThatSide) {
  Bytes longer = Sixteen();
  longer.insert(longer.end(), {1, 2, 3});
  const core::Comparison extra = Compare(Sixteen(), longer);
  EXPECT_TRUE(extra.InRecords.empty());
  EXPECT_EQ(extra.Outside.Count, 3);
  EXPECT_EQ(extra.Outside.First, 16);
  EXPECT_EQ(extra.Outside.Last, 18);
  EXPECT_EQ(extra.Outside.PastHere, 3);

  const core::Comparison empty = Compare(Sixteen(), {});
  EXPECT_EQ(empty.InRecords.size(), 8u);
  for (const core::ByteDifference& d : empty.InRecords) EXPECT_EQ(d.There, kPastEnd);
  EXPECT_EQ(empty.Outside.Count, 8);
  EXPECT_EQ(empty.Outside.PastThere, 8);

  // A file that ends inside a record: the rest of that record is missing here.
  Bytes cut = Sixteen();
  cut.resize(10);
  const core::Comparison inside = Compare(cut, Sixteen());
  EXPECT_EQ(Listed(inside),
            (std::vector<Difference>{{0, 2, 10, kPastEnd, 0x1A}, {0, 3, 11, kPastEnd, 0x1B}}));
  EXPECT_EQ(inside.Outside.Count, 4);
  EXPECT_EQ(inside.Outside.PastHere, 4);
}

// A file that grows once it is open is compared as it was: its size at the open holds for the
// records and the rest alike.
TEST_F(CompareTest, AFileIsSeenAsItWasWhenOpened) {
  WriteBytes("here", Sixteen());
  WriteFile("there", "");
  const platform::ReadOnlyFile here = platform::OpenReadOnly("here");
  const platform::ReadOnlyFile there = platform::OpenReadOnly("there");
  WriteBytes("there", Sixteen());
  core::Comparison c;
  std::string reason;
  ASSERT_TRUE(core::CompareFiles(here, there, records_, 4, c, reason)) << reason;
  EXPECT_EQ(c.InRecords.size(), 8u);
  for (const core::ByteDifference& d : c.InRecords) EXPECT_EQ(d.There, kPastEnd);
  EXPECT_EQ(c.Outside.PastThere, 8);
}

// The bytes outside the records are read in blocks: differences in later blocks land at their
// own offsets.
TEST_F(CompareTest, LongFilesAreComparedToTheirEnd) {
  Bytes here(200000, 0x55);
  Bytes there = here;
  there[70000] = 0;
  there[199999] = 0;
  const core::Comparison c = Compare(here, there);
  EXPECT_EQ(c.Outside.Count, 2);
  EXPECT_EQ(c.Outside.First, 70000);
  EXPECT_EQ(c.Outside.Last, 199999);

  // Past the shorter file every byte differs, on the side of the longer one.
  const Bytes shortFile(100, 0x55);
  const core::Comparison longer = Compare(shortFile, here);
  EXPECT_EQ(longer.Outside.Count, 199900);
  EXPECT_EQ(longer.Outside.First, 100);
  EXPECT_EQ(longer.Outside.Last, 199999);
  EXPECT_EQ(longer.Outside.PastHere, 199900);
  const core::Comparison shorter = Compare(here, shortFile);
  EXPECT_EQ(shorter.Outside.Count, 199900);
  EXPECT_EQ(shorter.Outside.PastThere, 199900);
}

}  // namespace
