// A folder for the table commands: ACE.DAT or ROSTER.DAT from known bytes, the description file
// beside it, and each program's facts.
#pragma once

#include <string>

#include "ace/start.h"
#include "core/arguments.h"
#include "roster/start.h"
#include "test_support.h"

namespace table_fixture {

using testing_support::Bytes;

// File offset p of the record area holds p % 251; every pilot's name pointer is 0, so each is
// named "Demo".
inline Bytes AceFile() {
  Bytes bytes(2326);
  for (std::size_t p = 0; p < bytes.size(); ++p) bytes[p] = static_cast<std::uint8_t>(p % 251);
  for (std::size_t s = 0; s < 25; ++s) bytes[s * 93 + 4] = bytes[s * 93 + 5] = 0;
  for (const char c : std::string("Demo\0Two\0", 9)) bytes.push_back(static_cast<std::uint8_t>(c));
  return bytes;
}

// Three entries named ALPHA, BRAVO and CHARLIE; byte j of entry k holds k * 10 + j from 16 on.
inline Bytes RosterFile() {
  Bytes bytes{0, 0, 3, 0};
  const char* names[] = {"ALPHA", "BRAVO", "CHARLIE"};
  for (int k = 1; k <= 3; ++k) {
    const std::string name = names[k - 1];
    for (int j = 0; j < 124; ++j) {
      const std::size_t at = static_cast<std::size_t>(j);
      bytes.push_back(j < 16 ? (at < name.size() ? static_cast<std::uint8_t>(name[at]) : 0)
                             : static_cast<std::uint8_t>(k * 10 + j));
    }
  }
  return bytes;
}

inline const core::ProgramFacts& Ace() {
  static const core::ProgramFacts facts = ace::Facts("test");
  return facts;
}
inline const core::ProgramFacts& Roster() {
  static const core::ProgramFacts facts = roster::Facts("test");
  return facts;
}

class TableTest : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    testing_support::WriteBytes("ACE.DAT", AceFile());
    testing_support::WriteFile("KVQ_ACE.DAT",
                               "7,Speed\r\n12,\"Rank, grade\"\r\n13,Top \"ace\"\r\nEND\r\n");
    testing_support::WriteBytes("ROSTER.DAT", RosterFile());
    testing_support::WriteFile("KVQ_ROS.DAT", "1,Name\r\n20,Kills\r\nEND\r\n");
  }
};

}  // namespace table_fixture
