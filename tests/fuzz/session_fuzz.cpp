// A whole editing session of either program: random keys (weighted toward the editor's own keys)
// over a data file taken from the input. The harness watches the screen at every key wait the
// way a user would, keeps its own log of the edits that the keys confirm, and checks that
//  - the grid always shows the loaded record as the file holds it at that moment, and
//  - afterwards the file differs from the original only by the logged edits, each holding the
//    value that was typed.
// A crash, a sanitizer report or a hang (libFuzzer's -timeout) also fails the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ace/start.h"
#include "ace/table.h"
#include "core/byte_text.h"
#include "core/grid.h"
#include "fuzz_support.h"
#include "platform/devices/console.h"
#include "platform/devices/keyboard.h"
#include "platform/run/report.h"
#include "platform/script/script.h"
#include "roster/start.h"

namespace {

using platform::kCharBackspace;
using platform::kCharEnter;
using platform::kCharEsc;
using platform::kCharTab;
using platform::kKeyAltQ;
using platform::kKeyDown;
using platform::kKeyF1;
using platform::kKeyLeft;
using platform::kKeyRight;
using platform::kKeyShiftTab;
using platform::kKeyUp;

// The control keys that the prompt takes as moves (Ctrl-A, Ctrl-B, Ctrl-D) or as Tab (Ctrl-C).
constexpr int kCtrlA = 1;
constexpr int kCtrlB = 2;
constexpr int kCtrlC = 3;
constexpr int kCtrlD = 4;

constexpr int kMaxKeys = 600;
constexpr int kFrameColor = 9;
constexpr int kHighlightColor = 14;

// Record slot of each ace list row, as the pilot table lays them down.
constexpr int kAceSlotOfRow[25] = {14, 23, 8,  12, 5,  21, 24, 10, 16, 4, 17, 15, 6,
                                   7,  19, 22, 11, 13, 20, 3,  0,  18, 9, 1,  2};

struct Program {
  const char* dataName;
  const char* recordLabel;  // how row 22 names record n, before its number or letters
  int recordLength;
  int listLength;
  int maxData;
  void (*start)();
  int (*baseOf)(int row);
  int (*markerRow)(int row);
  int (*markerColumn)(int row);
};

const Program kAce = {"ACE.DAT",
                      "Pilot ",
                      93,
                      25,
                      3600,
                      ace::Start,
                      [](int row) { return 93 * kAceSlotOfRow[row - 1]; },
                      [](int row) { return row <= 13 ? row + 2 : row - 11; },
                      [](int row) { return row <= 13 ? 57 : 67; }};
const Program kRoster = {"ROSTER.DAT",
                         "Entry ",
                         124,
                         15,
                         2048,
                         roster::Start,
                         [](int row) { return 4 + 124 * (row - 1); },
                         [](int row) { return row <= 8 ? row + 2 : row - 6; },
                         [](int row) { return row <= 8 ? 57 : 69; }};

// One key press as the scripted host delivers it: one character, or code 0 and an extended code.
struct Key {
  bool extended;
  int code;
};

// 256 keys, weighted toward what the editor acts on: arrows, hex digits, Enter, Esc, Tab, "L",
// picker letters, Backspace, Shift-Tab, the control codes the prompt treats as moves, Alt-Q, and
// the note of keys dropped as a paste.
std::vector<Key> BuildKeyTable() {
  std::vector<Key> table;
  auto add = [&](Key key, int weight) {
    for (int i = 0; i < weight; ++i) table.push_back(key);
  };
  for (int code : {kKeyUp, kKeyDown, kKeyLeft, kKeyRight}) add({true, code}, 8);
  for (char c : std::string_view("0123456789ABCDEF")) add({false, c}, 3);
  for (char c : std::string_view("abcdef")) add({false, c}, 1);
  add({false, kCharEnter}, 24);
  add({false, kCharEsc}, 10);
  add({false, kCharTab}, 8);
  add({false, 'L'}, 8);
  add({false, 'l'}, 2);
  for (char c = 'G'; c <= 'Z'; ++c) add({false, c}, 1);
  add({false, kCharBackspace}, 8);
  add({true, kKeyShiftTab}, 4);
  for (int code : {kCtrlA, kCtrlB, kCtrlC, kCtrlD}) add({false, code}, 2);
  add({true, kKeyAltQ}, 1);
  add({true, kKeyF1}, 1);
  add({true, platform::kNoteKeysDropped}, 2);  // keys dropped as a paste: the notice on row 22
  for (int c = 32; table.size() < 256; c = c == 126 ? 32 : c + 1) add({false, c}, 1);
  return table;
}

std::string RowSlice(int row, int first, int last) {
  return platform::RowText(row).substr(static_cast<std::size_t>(first - 1),
                                       static_cast<std::size_t>(last - first + 1));
}

int HexDigit(char c) {
  return c <= '9' ? c - '0' : c - 'A' + 10;
}

// The screen as text, for the report of a failed check.
std::string ScreenDump() {
  std::string dump = "\n--- screen ---\n";
  for (int row = 1; row <= platform::kRows; ++row) {
    for (char c : platform::RowText(row)) dump += (c >= 32 && c < 127) ? c : '?';
    dump += '\n';
  }
  return dump;
}

struct Edit {
  std::size_t position;
  std::uint8_t value;
  int base = -1;  // the record it was made in, which U loads to take it back
};

// What the harness knows of the session, from the screen and its own keys only.
struct Watcher {
  const Program* program = nullptr;
  int listRows = 0;     // list rows whose marker places can hold a marker
  int loadedBase = -1;  // file offset of the record the grid shows; -1 before the first load
  bool lastWasPicker = false;
  bool findEnded = false;   // the last key was Enter in the find prompt
  bool promptFresh = true;  // the next prompt starts with an empty entry
  std::string entry;        // the digits typed into the current prompt
  std::vector<Edit> edits;  // every confirmed edit, in order
  // This run's edits that U can take back, newest last, each with the value it replaced.
  std::vector<Edit> undoable;

  // The list row that the picker marks, or 0 when it marks none or more than one.
  int MarkedRow() const {
    int found = 0;
    for (int row = 1; row <= listRows; ++row) {
      const platform::Cell& cell =
          platform::CellAt(program->markerRow(row), program->markerColumn(row));
      if (cell.code == '<' && cell.fg == kHighlightColor) {
        if (found != 0) return 0;
        found = row;
      }
    }
    return found;
  }

  void CheckGridShowsFile() const {
    static constexpr std::uint8_t kDigits[] = "0123456789ABCDEF";
    const std::string file = fuzz_support::ReadWhole(program->dataName);
    // The console is read directly: this runs at every key, and cell by cell calls are slow.
    const platform::ConsoleState& console = platform::Console();
    for (int k = 0; k < program->recordLength; ++k) {
      const std::size_t at = static_cast<std::size_t>(loadedBase) + static_cast<std::size_t>(k);
      const int expected = at < file.size() ? static_cast<std::uint8_t>(file[at]) : 0;
      const int m = k % 16;
      const int row = 3 + k / 16;
      const int column = 3 * m + 2 * (m / 4) + 2;
      const platform::Cell* cells = &console.cells[row - 1][column - 1];
      if (cells[0].code != kDigits[expected >> 4] || cells[1].code != kDigits[expected & 15]) {
        fuzz_support::Broken("grid offset " + std::to_string(k) + " shows " +
                             RowSlice(row, column, column + 1) + ", file holds " +
                             core::HexByte(static_cast<std::uint8_t>(expected)) + ScreenDump());
      }
    }
  }

  void InPicker(Key key) {
    const int marked = MarkedRow();
    if (marked == 0) fuzz_support::Broken("the picker marks no single row" + ScreenDump());
    if (!key.extended && key.code == 13) loadedBase = program->baseOf(marked);
  }

  // Two digits that differ from the cell are written at offset of the loaded record.
  void Confirm(int offset) {
    const int value = HexDigit(entry[0]) * 16 + HexDigit(entry[1]);
    const std::size_t position =
        static_cast<std::size_t>(loadedBase) + static_cast<std::size_t>(offset);
    edits.push_back({position, static_cast<std::uint8_t>(value)});
    // The file still holds the value the edit replaces: the program reads this key next.
    const std::string file = fuzz_support::ReadWhole(program->dataName);
    undoable.push_back({position,
                        static_cast<std::uint8_t>(position < file.size() ? file[position] : 0),
                        loadedBase});
  }

  void InPrompt(Key key) {
    if (promptFresh) entry.clear();
    promptFresh = false;
    std::string field = entry + std::string(2 - entry.size(), '.');
    if (RowSlice(23, 19, 20) != field) {
      fuzz_support::Broken("the prompt shows " + RowSlice(23, 19, 20) + " for " + field);
    }
    const std::string old = RowSlice(23, 13, 14);
    const int offset = std::stoi(RowSlice(21, 9, 11));
    if (key.extended) {
      if (key.code == kKeyUp || key.code == kKeyDown || key.code == kKeyLeft ||
          key.code == kKeyRight || key.code == kKeyShiftTab) {
        promptFresh = true;
      }
      return;
    }
    char c = static_cast<char>(key.code);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) {
      if (entry.size() < 2) entry += c;
    } else if (c == kCharBackspace) {
      if (!entry.empty()) entry.pop_back();
    } else if (c == kCharTab || c == kCtrlC || c == kCharEsc) {
      promptFresh = true;
    } else if (c == kCharEnter || c == kCtrlA || c == kCtrlB || c == kCtrlD) {
      // These finish the prompt and keep what was typed: two digits that differ get written.
      promptFresh = true;
      if (entry.size() == 2 && entry != old) Confirm(offset);
    }
  }

  // The list row whose label row 22 names after " of " ("Found 3F at offset 012 of Pilot B1 ..."
  // or "... of Entry 3 ..."); 0 when it names none.
  int RowNamedOnRow22() const {
    const std::string row22 = platform::RowText(22);
    const std::size_t of = row22.find(" of " + std::string(program->recordLabel));
    if (of == std::string::npos) return 0;
    const std::size_t from = of + 4;
    const std::string label = row22.substr(from, row22.find(' ', from + 6) - from);
    if (program == &kRoster) return std::stoi(label.substr(6));
    for (int row = 1; row <= program->listLength; ++row) {
      if (label == ace::AceTable[static_cast<std::size_t>(row - 1)].Label) return row;
    }
    return 0;
  }

  // Runs when the program waits for key.
  void Observe(Key key) {
    const bool picker = platform::CellAt(23, 1).fg == kFrameColor;
    const bool prompt = RowSlice(23, 1, 12) == "Change from ";
    // G and F prompt on row 23; F loads the record it finds and names it on row 22.
    const bool otherPrompt =
        RowSlice(23, 1, 14) == "Go to offset: " || RowSlice(23, 1, 11) == "Find byte: ";
    if (findEnded && !picker && RowSlice(22, 1, 6) == "Found ") {
      if (const int row = RowNamedOnRow22(); row != 0) loadedBase = program->baseOf(row);
    }
    findEnded = otherPrompt && RowSlice(23, 1, 11) == "Find byte: " && !key.extended &&
                key.code == kCharEnter;
    if (!picker) {
      if (loadedBase < 0) fuzz_support::Broken("editing before any record was loaded");
      CheckGridShowsFile();
    }
    if (otherPrompt) {
      promptFresh = true;
      lastWasPicker = false;
      return;
    }
    if (picker) {
      InPicker(key);
    } else if (prompt) {
      if (lastWasPicker) promptFresh = true;
      InPrompt(key);
    } else {
      promptFresh = true;
      // U in the grid takes back the newest edit of the run: nothing else writes the file here.
      if (!key.extended && (key.code == 'U' || key.code == 'u') && !undoable.empty()) {
        edits.push_back(undoable.back());
        loadedBase = undoable.back().base;  // U shows the record of the change it takes back
        undoable.pop_back();
      }
    }
    lastWasPicker = picker;
  }
};

void WriteDescriptionFiles() {
  fuzz_support::WriteWhole("KVQ_ACE.DAT", "0,Opaque zero\r\n4,Name pointer low\r\nEND\r\n");
  fuzz_support::WriteWhole("KVQ_ROS.DAT", "1,Name\r\n17,Seventeen\r\nEND\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::EnterWorkFolder();
  fuzz_support::UseFastFileCalls();
  WriteDescriptionFiles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<Key> keyTable = BuildKeyTable();
  if (size < 3) return 0;
  const Program& program = (data[0] & 1) ? kRoster : kAce;
  const std::size_t wanted = static_cast<std::size_t>(data[1] | data[2] << 8) %
                             static_cast<std::size_t>(program.maxData + 1);
  const std::size_t dataLength = std::min(wanted, size - 3);
  const std::string original(reinterpret_cast<const char*>(data) + 3, dataLength);
  std::remove("ACE.DAT");
  std::remove("ROSTER.DAT");
  fuzz_support::WriteWhole(program.dataName, original);

  platform::script::ScriptReset();
  Watcher watcher;
  watcher.program = &program;
  // A roster of fewer than 9 entries has one column with 16-character names, which reach into
  // the marker places of the second column: only the first 8 rows can be marked there.
  watcher.listRows = program.listLength;
  if (&program == &kRoster && (original.size() < 3 || static_cast<std::uint8_t>(original[2]) < 9)) {
    watcher.listRows = 8;
  }
  const std::size_t keyCount = std::min<std::size_t>(size - 3 - dataLength, kMaxKeys);
  for (std::size_t i = 0; i < keyCount; ++i) {
    const Key key = keyTable[data[3 + dataLength + i]];
    platform::script::ScriptAction([&watcher, key] { watcher.Observe(key); });
    if (key.extended) {
      platform::script::ScriptExtended(key.code);
    } else {
      platform::script::ScriptKey(static_cast<char>(key.code));
    }
  }
  const platform::script::RunOutcome outcome = platform::script::RunScripted(program.start);
  if (outcome.status != 0) {
    fuzz_support::Broken("status " + std::to_string(outcome.status) + ": " +
                         platform::LastReportLine());
  }

  std::string expected = original;
  for (const Edit& edit : watcher.edits) {
    if (edit.position >= expected.size()) expected.resize(edit.position + 1, '\0');
    expected[edit.position] = static_cast<char>(edit.value);
  }
  const std::string now = fuzz_support::ReadWhole(program.dataName);
  if (now != expected) {
    std::size_t at = 0;
    while (at < now.size() && at < expected.size() && now[at] == expected[at]) ++at;
    fuzz_support::Broken("the file differs from the logged edits at offset " + std::to_string(at) +
                         " (" + std::to_string(watcher.edits.size()) + " edits logged)");
  }
  return 0;
}
