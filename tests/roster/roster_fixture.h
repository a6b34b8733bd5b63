// Synthetic roster files and a fixture that runs the roster editor on them in a temp folder.
#pragma once

#include <string>
#include <vector>

#include "core/grid.h"
#include "platform/script/script.h"
#include "roster/entries.h"
#include "roster/start.h"
#include "test_support.h"

namespace roster_fixture {

using testing_support::Bytes;
using testing_support::Keys;

constexpr int kEntryLength = roster::kEntryLength;
inline int Base(int k) {
  return 4 + kEntryLength * (k - 1);
}

// Bytes 16 to 123 of entry k: offset j holds j, shifted by 32 per entry.
inline std::uint8_t EntryByte(int k, int j) {
  return static_cast<std::uint8_t>(j + 32 * (k - 1));
}

// A roster declaring `declared` entries and holding one 124-byte entry per name. The header bytes
// the editor never touches hold markers, so a stray write there shows.
inline Bytes RosterFile(int declared, const std::vector<std::string>& names) {
  Bytes data{0xA5, 0x5A, static_cast<std::uint8_t>(declared), 0x77};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int k = static_cast<int>(i) + 1;
    for (int j = 0; j < kEntryLength; ++j) {
      std::uint8_t byte = 0;
      if (j >= 16) {
        byte = EntryByte(k, j);
      } else if (static_cast<std::size_t>(j) < names[i].size()) {
        byte = static_cast<std::uint8_t>(names[i][static_cast<std::size_t>(j)]);
      }
      data.push_back(byte);
    }
  }
  return data;
}

// Names of 16 characters: "ENTRY-01-ABCDEFG" and so on.
inline std::vector<std::string> LongNames(int count) {
  std::vector<std::string> names;
  for (int k = 1; k <= count; ++k) {
    names.push_back("ENTRY-" + std::string(k < 10 ? "0" : "") + std::to_string(k) + "-ABCDEFG");
  }
  return names;
}

inline const char kDescriptions[] = "1,Name field\r\n17,Skipped byte\r\n18,Byte 17\r\nEND\r\n";

class RosterTest : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    testing_support::WriteFile("KVQ_ROS.DAT", kDescriptions);
  }
  static platform::script::RunOutcome Run() { return platform::script::RunScripted(roster::Start); }
};

// True when the cell of record offset k is drawn highlighted (blue on light grey).
inline bool Highlighted(int k) {
  return testing_support::ColorsAre(core::GridRow(k), core::GridColumn(k), core::GridColumn(k) + 3,
                                    1, 7);
}

}  // namespace roster_fixture
