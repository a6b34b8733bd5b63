// Shared pieces of the ace editor tests: synthetic ACE.DAT files, key presses and the places of
// the pilot list on screen.
#pragma once

#include <cstdio>
#include <string>

#include "ace/start.h"
#include "ace/table.h"
#include "platform/devices/console.h"
#include "platform/script/script.h"
#include "test_support.h"

namespace ace_test {

using testing_support::Bytes;
using testing_support::Keys;

constexpr int kRecordLength = ace::kRecordLength;
constexpr int kNameArea = ace::kNameAreaStart;

// Screen row and marker column of list rows 1 to 25: the left column holds rows 1 to 13 on screen
// rows 3 to 15, the right column rows 14 to 25 on screen rows 3 to 14.
constexpr struct {
  int row, marker;
} kListPlace[25] = {{3, 57},  {4, 57},  {5, 57},  {6, 57},  {7, 57},  {8, 57},  {9, 57},
                    {10, 57}, {11, 57}, {12, 57}, {13, 57}, {14, 57}, {15, 57}, {3, 67},
                    {4, 67},  {5, 67},  {6, 67},  {7, 67},  {8, 67},  {9, 67},  {10, 67},
                    {11, 67}, {12, 67}, {13, 67}, {14, 67}};

// An ACE.DAT whose record in slot s holds s at offset 0 and k at every other offset k, except
// bytes 4 and 5, which point at s * 32 in the name area; there slot s has "First SS" and
// "Second SS" (SS the slot in decimal).
inline Bytes StandardAceFile() {
  Bytes bytes(kNameArea + 25 * 32, 0);
  for (int s = 0; s < 25; ++s) {
    const int base = s * kRecordLength;
    for (int k = 0; k < kRecordLength; ++k) bytes[base + k] = static_cast<std::uint8_t>(k);
    bytes[base] = static_cast<std::uint8_t>(s);
    const int pointer = s * 32;
    bytes[base + 4] = static_cast<std::uint8_t>(pointer & 0xFF);
    bytes[base + 5] = static_cast<std::uint8_t>(pointer >> 8);
    char names[32];
    std::snprintf(names, sizeof names, "First %02d%cSecond %02d", s, 0, s);
    for (int j = 0; j < 18; ++j)
      bytes[kNameArea + pointer + j] = static_cast<std::uint8_t>(names[j]);
  }
  return bytes;
}

// Sets bytes 4 and 5 of every record to pointer.
inline void PointAllAt(Bytes& bytes, int pointer) {
  for (int s = 0; s < 25; ++s) {
    bytes[s * kRecordLength + 4] = static_cast<std::uint8_t>(pointer & 0xFF);
    bytes[s * kRecordLength + 5] = static_cast<std::uint8_t>(pointer >> 8);
  }
}

// Writes text at a file offset, growing the file as needed.
inline void Put(Bytes& bytes, std::size_t offset, const std::string& text) {
  if (bytes.size() < offset + text.size()) bytes.resize(offset + text.size(), 0);
  for (std::size_t j = 0; j < text.size(); ++j)
    bytes[offset + j] = static_cast<std::uint8_t>(text[j]);
}

class AceTest : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    testing_support::WriteFile("KVQ_ACE.DAT", "1,Opening byte\r\n4,Pointer low\r\nEND\r\n");
  }

  // Runs the editor until the script is used up.
  platform::script::RunOutcome Run() {
    return platform::script::RunScripted([] { ace::Start(); });
  }

  // The cell codes of row 1 from column first, count cells long.
  static std::string Row1(int first, int count) {
    std::string codes;
    for (int c = first; c < first + count; ++c)
      codes += static_cast<char>(platform::CellAt(1, c).code);
    return codes;
  }
};

}  // namespace ace_test
