#include "core/message_row.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "core/byte_text.h"
#include "core/colors.h"
#include "core/frame_pieces.h"
#include "core/layout.h"
#include "platform/devices/console.h"
#include "platform/files/byte_files.h"
#include "platform/run/report.h"

namespace core {
namespace {

// Row 22: label text, then value text, then name bytes as glyphs, clipped to the row and padded
// with blanks so that nothing of an older message stays.
void Message(std::string_view label, std::string_view value = {}, std::string_view name = {}) {
  std::string text = std::string(label) + std::string(value) + std::string(name);
  const std::size_t width = kScreenWidth;
  text.resize(width, ' ');
  platform::SetColors(LabelColor);
  PutText(kMessageRow, 1, text.substr(0, label.size()));
  if (!value.empty() && label.size() < width) {
    platform::SetColors(HighlightColor);
    PutText(kMessageRow, static_cast<int>(label.size()) + 1,
            text.substr(label.size(), std::min(value.size(), width - label.size())));
  }
  const std::size_t rest = label.size() + value.size();
  if (rest < width) {
    platform::SetColors(LabelColor);
    PutGlyphs(kMessageRow, static_cast<int>(rest) + 1, text.substr(rest));
  }
}

// Row 22 from column 1: "Offset 012", then changed (" changed from " or " changed back from "),
// then from, " to " and to, labels and values in their colors. Returns the column after it.
int ShowChange(std::string_view changed, int offset, std::string_view from, std::string_view to) {
  const std::string label = OffsetLabel(offset);
  const std::pair<int, std::string_view> pieces[] = {
      {LabelColor, "Offset "}, {HighlightColor, label}, {LabelColor, changed},
      {HighlightColor, from},  {LabelColor, " to "},    {HighlightColor, to}};
  int column = 1;
  platform::SetCursor(kMessageRow, column);
  for (const auto& [color, text] : pieces) {
    platform::SetColors(color);
    platform::WriteText(text);
    column += static_cast<int>(text.size());
  }
  return column;
}

}  // namespace

void ShowChanged(int offset, std::string_view from, std::string_view to,
                 std::string_view journalFailure) {
  const int column = ShowChange(" changed from ", offset, from, to);
  // The rest of row 22 says why this change cannot be undone, or is blank: the reason an earlier
  // change showed there must not stay beside one that can be undone.
  std::string why = journalFailure.empty() ? "" : "; no undo: " + std::string(journalFailure);
  why.resize(static_cast<std::size_t>(kScreenWidth + 1) - static_cast<std::size_t>(column), ' ');
  platform::SetColors(LabelColor);
  platform::WriteText(why);
}

void ShowChangedBack(int offset, std::string_view from, std::string_view to,
                     std::string_view elsewhere, std::string_view journalFailure) {
  Message("");
  const int column = ShowChange(" changed back from ", offset, from, to);
  std::string tail(elsewhere);
  if (!journalFailure.empty()) tail += "; not in the journal: " + std::string(journalFailure);
  platform::SetColors(LabelColor);
  PutGlyphs(
      kMessageRow, column,
      tail.substr(0, std::min(tail.size(), static_cast<std::size_t>(kScreenWidth - column + 1))));
}

void ShowNothingToUndo() {
  Message("Nothing to undo");
}

void ShowNotChangedBack(std::string_view why, std::string_view elsewhere) {
  Message(std::string(why) + ": not changed back", "", elsewhere);
}

void ShowChangedOnDisk(std::string_view dataName) {
  Message("Not written: " + std::string(dataName) + " changed on disk since the record was read");
}

void ShowLoadNotices(LoopState& state, const platform::ByteFile& file) {
  RunJournal& journal = state.Journal;
  PutText(kMessageRow, 1, std::string(kScreenWidth, ' '));
  if (platform::ReadOnlyData()) {
    ShowReadOnlyRefusal();
    return;
  }
  if (!journal.CreatedTold && platform::CreatedAnyFile()) {
    journal.CreatedTold = true;
    Message(journal.DataName + " was not in this folder: created it empty");
    return;
  }
  if (file.handle.IsOpen() && !file.writable) {
    Message(journal.DataName + " is read-only here (" + std::strerror(file.writeError) +
            "): an edit ends the program");
  }
}

void ShowReadOnlyRefusal() {
  Message("Read-only (-R): nothing is written");
}

}  // namespace core
