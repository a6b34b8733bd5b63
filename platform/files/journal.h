// The change journal on disk: one file of text lines per data file, in the user's state folder
// ($XDG_STATE_HOME/kvq-editors when XDG_STATE_HOME is an absolute path, else
// $HOME/.local/state/kvq-editors). The folder is made 0700 and the files 0600; neither is reached
// through a symbolic link. A journal is read or appended only while it is a regular file of this
// user with mode 0600 and one link, looked at before it is opened (a FIFO or a device is never
// opened) and again on its descriptor, and while its folder is not writable by other users; any
// other is refused until the user removes it. Appends are whole lines under an exclusive lock and
// synced before they return; a new file's folder is synced too. A journal that grew past its
// bound keeps its newest kJournalKeep lines, written to a file created new beside it.
// None of it ends the program: every failure comes back as a reason in words, "PATH: why".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Lines kept when a journal is cut back; it is cut only once it holds twice as many.
constexpr std::size_t kJournalKeep = 10000;
// A journal is read at most this far; a longer one is cut back to its newest lines.
constexpr std::int64_t kJournalReadLimit = 64LL * 1024 * 1024;

// The journal folder as named by the environment; empty, with reason set, when neither
// XDG_STATE_HOME (absolute) nor HOME names one.
struct JournalFolder {
  std::string path;
  std::string reason;
};
JournalFolder FindJournalFolder();

// The journal's file name for a data file's absolute path: its last part and a hash of the
// whole, so that two folders' ACE.DAT keep apart ("ACE.DAT-0123456789abcdef.journal").
std::string JournalFileName(std::string_view dataPath);

// Appends line and a line end to the journal file, creating the folder and the file when they
// are missing, and syncs it. Returns an empty text on success, otherwise the reason.
std::string AppendJournalLine(std::string_view journalName, std::string_view line);

// Every line of the journal file, oldest first (without line ends). A missing folder or file
// gives no lines and no error.
struct JournalRead {
  std::vector<std::string> lines;
  std::string error;  // empty when the journal could be read
};
JournalRead ReadJournal(std::string_view journalName);

}  // namespace platform
