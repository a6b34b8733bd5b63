// Another program truncates or replaces the data file between two loads: the next load shows what
// the file holds now, and nothing crashes.
#include <cstdio>

#include "ace/start.h"
#include "core/byte_text.h"
#include "faults_fixture.h"
#include "roster/start.h"

namespace {

using faults::Bytes;
using testing_support::Keys;
using testing_support::WriteBytes;

// Record bases of ace list rows 1, 2 and 3 (B cycles through them).
constexpr int kAceRowBase[] = {0, 0x0516, 0x085B, 0x02E8};

class ReloadTest : public testing_support::TempDirTest {};

// The grid shows offsets 0 to length - 1 of the record at base, as the bytes hold it now.
void ExpectGridShows(const Bytes& bytes, int base, int length) {
  for (int k = 0; k < length; ++k) {
    const std::size_t at = static_cast<std::size_t>(base) + static_cast<std::size_t>(k);
    const std::uint8_t value = at < bytes.size() ? bytes[at] : std::uint8_t{0};
    ASSERT_EQ(testing_support::GridCell(k), core::HexByte(value)) << "offset " << k;
  }
}

TEST_F(ReloadTest, AceLoadShowsTruncatedThenReplacedFile) {
  faults::WriteAceDescriptions();
  const Bytes original = faults::AceBytes();
  WriteBytes("ACE.DAT", original);
  // The file ends 40 bytes into row 1's record; row 2's record lies wholly behind the end.
  const Bytes truncated(original.begin(), original.begin() + kAceRowBase[1] + 40);
  Bytes replacement(original.size());
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    replacement[i] = static_cast<std::uint8_t>(255 - i % 251);
  }

  std::string failure;
  auto check = [&failure](const Bytes& bytes, int row) {
    return [&failure, bytes, row] {
      ExpectGridShows(bytes, kAceRowBase[row], faults::kAceRecord);
      if (::testing::Test::HasFatalFailure()) failure = "row " + std::to_string(row);
    };
  };
  Keys("\r");  // load row 1 from the original
  platform::script::ScriptAction(check(original, 1));
  platform::script::ScriptAction([&truncated] { WriteBytes("ACE.DAT", truncated); });
  Keys("LB\r");  // row 2: behind the new end, all zero
  platform::script::ScriptAction(check(truncated, 2));
  Keys("LB\r");  // row 3 from the truncated file
  platform::script::ScriptAction(check(truncated, 3));
  platform::script::ScriptAction([&replacement] {
    // Replaced the way an editor saves: a new file renamed over the old one.
    WriteBytes("ACE.NEW", replacement);
    std::rename("ACE.NEW", "ACE.DAT");
  });
  Keys("LBBB\r");  // B cycles 4, 5, 1: row 1 again, now from the replacement
  platform::script::ScriptAction(check(replacement, 1));
  // An edit lands in the replacement file.
  Keys("\r42\r\x1b{AltQ}");

  const platform::script::RunOutcome outcome = platform::script::RunScripted(ace::Start);
  EXPECT_FALSE(outcome.exhausted);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(failure, "");
  Bytes expected = replacement;
  expected[kAceRowBase[1] + 1] = 0x42;
  EXPECT_EQ(testing_support::ReadBytes("ACE.DAT"), expected);
}

TEST_F(ReloadTest, RosterLoadShowsTruncatedFile) {
  testing_support::WriteFile("KVQ_ROS.DAT", "1,Name\r\nEND\r\n");
  Bytes roster(4 + 3 * 124);
  roster[2] = 3;
  for (std::size_t i = 4; i < roster.size(); ++i)
    roster[i] = static_cast<std::uint8_t>(i % 200 + 1);
  WriteBytes("ROSTER.DAT", roster);
  const Bytes truncated(roster.begin(), roster.begin() + 4 + 124 + 10);

  bool shown = false;
  Keys("\r");  // entry 1
  platform::script::ScriptAction([&truncated] { WriteBytes("ROSTER.DAT", truncated); });
  // Down: entry 2, which now ends 10 bytes in.
  Keys("L{Down}\r");
  platform::script::ScriptAction([&] {
    ExpectGridShows(truncated, 4 + 124, 124);
    shown = !::testing::Test::HasFatalFailure();
  });
  Keys("{AltQ}");
  const platform::script::RunOutcome outcome = platform::script::RunScripted(roster::Start);
  EXPECT_FALSE(outcome.exhausted);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(testing_support::ReadBytes("ROSTER.DAT"), truncated);
}

}  // namespace
