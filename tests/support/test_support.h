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
#include <string_view>
#include <vector>

#include "core/grid.h"
#include "platform/devices/console.h"
#include "platform/devices/keyboard.h"
#include "platform/files/file_seam.h"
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

// Writes one byte in place, as another program would, without the editor's file layer.
inline void PutByte(const std::string& name, std::int64_t offset, std::uint8_t value) {
  std::fstream file(name, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(offset);
  file.put(static_cast<char>(value));
}

// The byte at an offset, bounds-checked: the tests count offsets in int.
inline std::uint8_t& ByteAt(Bytes& bytes, int offset) {
  return bytes.at(static_cast<std::size_t>(offset));
}

inline bool Exists(const std::string& name) {
  return std::filesystem::exists(name);
}

// The fake file calls of a test: Set puts them in place, and the system's calls come back when the
// guard ends, however the test ends (a failed ASSERT returns early), so no fake outlives its test.
// Every TempDirTest holds one; a test without that fixture declares its own.
class FakeFileCalls {
 public:
  FakeFileCalls() = default;
  explicit FakeFileCalls(const platform::FileCalls& calls) { Set(calls); }
  ~FakeFileCalls() { Restore(); }
  FakeFileCalls(const FakeFileCalls&) = delete;
  FakeFileCalls& operator=(const FakeFileCalls&) = delete;

  // Static, so that a key's scripted action can set them too; the guard still restores.
  static void Set(const platform::FileCalls& calls) { platform::SetFileCalls(calls); }
  static void Restore() { platform::SetFileCalls(platform::SystemFileCalls()); }
};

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
    platform::script::ScriptReset();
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
  FakeFileCalls fileCalls_;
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

// The extended keys by the names Keys takes in braces.
struct NamedKey {
  std::string_view name;
  platform::PcKeyCode code;
};
inline constexpr NamedKey kNamedKeys[] = {
    {"Up", platform::kKeyUp},
    {"Down", platform::kKeyDown},
    {"Left", platform::kKeyLeft},
    {"Right", platform::kKeyRight},
    {"Home", platform::kKeyHome},
    {"End", platform::kKeyEnd},
    {"PageUp", platform::kKeyPageUp},
    {"PageDown", platform::kKeyPageDown},
    {"Insert", platform::kKeyInsert},
    {"Delete", platform::kKeyDelete},
    {"ShiftTab", platform::kKeyShiftTab},
    {"AltQ", platform::kKeyAltQ},
    {"F1", platform::kKeyF1},
    {"F10", platform::kKeyF10},
    {"F11", platform::kKeyF11},
    {"F12", platform::kKeyF12},
    {"CtrlLeft", platform::kKeyCtrlLeft},
    {"CtrlRight", platform::kKeyCtrlRight},
    {"CtrlHome", platform::kKeyCtrlHome},
    {"CtrlEnd", platform::kKeyCtrlEnd},
    {"CtrlPageUp", platform::kKeyCtrlPageUp},
    {"CtrlPageDown", platform::kKeyCtrlPageDown},
    {"Dropped", platform::kNoteKeysDropped},  // no key: the note that keys were dropped
};

// The one way the tests script key presses. Every character of keys is one press of that key
// ("41\r" is 4, 1 and Enter; "\x1b" is Esc, "\t" Tab, "\b" Backspace). A name in braces is one
// press of that extended key, "{Up}", "{ShiftTab}", "{AltQ}" (the names in kNamedKeys) or "{#104}"
// (by its extended code), and with a count after a star that many presses: "{Right*3}". "{{" is
// one press of "{".
inline void Keys(std::string_view keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '{') {
      platform::script::ScriptKey(keys[i]);
      continue;
    }
    if (i + 1 < keys.size() && keys[i + 1] == '{') {
      platform::script::ScriptKey('{');
      ++i;
      continue;
    }
    const std::size_t close = keys.find('}', i);
    if (close == std::string_view::npos) {
      ADD_FAILURE() << "Keys: no closing brace in \"" << keys << "\"";
      return;
    }
    std::string_view name = keys.substr(i + 1, close - i - 1);
    int count = 1;
    if (const std::size_t star = name.find('*'); star != std::string_view::npos) {
      count = std::stoi(std::string(name.substr(star + 1)));
      name = name.substr(0, star);
    }
    int code = -1;
    if (name.size() > 1 && name[0] == '#') code = std::stoi(std::string(name.substr(1)));
    for (const NamedKey& key : kNamedKeys) {
      if (key.name == name) code = key.code;
    }
    if (code < 0) {
      ADD_FAILURE() << "Keys: no key named {" << name << "}";
      return;
    }
    for (int n = 0; n < count; ++n) platform::script::ScriptExtended(code);
    i = close;
  }
}

// The two hexadecimal characters that the record grid shows for offset k.
inline std::string GridCell(int k) {
  return ScreenText(core::GridRow(k), core::GridColumn(k) + 1, core::GridColumn(k) + 2);
}

}  // namespace testing_support
