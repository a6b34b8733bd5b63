// Shared helpers for the headless tests: a temporary working folder with files built from bytes,
// and views of the virtual console.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/grid.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/script/script.h"

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

inline void WriteFile(const std::string& name, const std::string& content) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << content;
}

inline void WriteBytes(const std::string& name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The byte at an offset, bounds-checked: the tests count offsets in int.
inline std::uint8_t& ByteAt(Bytes& bytes, int offset) {
  return bytes.at(static_cast<std::size_t>(offset));
}

inline bool Exists(const std::string& name) {
  return std::filesystem::exists(name);
}

// Runs each test in a fresh temporary folder with a reset scripted platform.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "kvq-test-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    ASSERT_FALSE(dir_.empty());
    std::filesystem::current_path(dir_);
    // The change journal goes to a folder of the test's own, never to the user's state folder.
    setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
    platform::ScriptReset();
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir_, ignored);
  }
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

// Characters of row (columns first to last, 1-based), cell codes as bytes.
inline std::string ScreenText(int row, int first = 1, int last = platform::kColumns) {
  return platform::RowText(row).substr(static_cast<std::size_t>(first - 1),
                                       static_cast<std::size_t>(last - first + 1));
}

inline int Fg(int row, int column) {
  return platform::CellAt(row, column).fg;
}
inline int Bg(int row, int column) {
  return platform::CellAt(row, column).bg;
}

// True when every cell of row from first to last has the color pair fg on bg.
inline bool ColorsAre(int row, int first, int last, int fg, int bg) {
  for (int c = first; c <= last; ++c) {
    if (Fg(row, c) != fg || Bg(row, c) != bg) return false;
  }
  return true;
}

// Scripted presses of the extended keys the editors take.
inline void Up() {
  platform::ScriptPresses({platform::kKeyUp});
}
inline void Down() {
  platform::ScriptPresses({platform::kKeyDown});
}
inline void Left() {
  platform::ScriptPresses({platform::kKeyLeft});
}
inline void Right() {
  platform::ScriptPresses({platform::kKeyRight});
}
inline void ShiftTab() {
  platform::ScriptPresses({platform::kKeyShiftTab});
}
inline void AltQ() {
  platform::ScriptPresses({platform::kKeyAltQ});
}

// The two hexadecimal characters that the record grid shows for offset k.
inline std::string GridCell(int k) {
  return ScreenText(core::GridRow(k), core::GridColumn(k) + 1, core::GridColumn(k) + 2);
}

}  // namespace testing_support
