/*
 * Builds the whole --help text as one string. The usage line is passed in and names and nouns come
 * from the program's facts, while the options, keys and exit statuses are written out here.
 * KeyTable supplies the part on keys, which HelpText sets between the options and the exit
 * statuses.
 */
#include "core/help_text.h"

#include <cstdio>
#include <string>

namespace core {
namespace {

// The keys in one table; the column widths keep every line within 80 columns.
std::string KeyTable(const ProgramFacts& facts) {
  struct Row {
    const char* key;
    const char* grid;
    const char* entry;
    std::string picker;
  };
  const std::string record(facts.Record);
  // The first three columns and their gaps take 61 characters, so "back to the " with its 12
  // leaves 7 for the record word within 80 columns. An empty text leaves its cell blank.
  const Row rows[] = {
      {"key", "in the grid", "in value entry", "in the list"},
      {"arrows", "move the cursor", "move, write nothing", "move the marker"},
      {"8 2 4 6", "like the arrows", "", "like the arrows"},
      {"Enter", "start value entry", "write 2 digits, move on", "load the " + record},
      {"0-9 A-F", "", "type the new value", ""},
      {"Tab Shift-Tab", "", "next, previous byte", ""},
      {"Backspace", "", "remove the last digit", ""},
      {"Esc", "", "leave value entry", "back to the " + record},
      {"L", "open the list", "", ""},
      {"G", "go to an offset", "", ""},
      {"F", "find a byte value", "", ""},
      {"U", "undo a change", "", ""},
      {"Alt-Q", "quit", "", "quit"},
  };
  std::string text;
  char line[128];
  for (const Row& row : rows) {
    // The widths equal the longest text of their columns, such as 13 for "Tab Shift-Tab". They pad
    // but do not cut, so a longer text would push the columns behind it to the right. A line that
    // outgrew the buffer would be cut, still with its end mark.
    std::snprintf(line, sizeof line, "  %-13s  %-17s  %-23s  %s", row.key, row.grid, row.entry,
                  row.picker.c_str());
    std::string trimmed = line;
    // Rows with an empty last column end in padding, which is dropped here. On a line of nothing
    // but blanks the search gives npos, and npos + 1 is 0, so the whole line would be erased.
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    text += trimmed + "\n";
  }
  // A program without picker letters gets no sentence about them.
  if (!facts.PickerLetters.empty()) {
    text += "  In the list the letters " + std::string(facts.PickerLetters) + " jump to a " +
            record + ".\n";
  }
  text += "  Esc in the list goes back to the " + record +
          " loaded before; in the first list,\n"
          "  before any " +
          record + " is loaded, it does nothing.\n";
  return text;
}

}  // namespace

// Only the usage line follows the argument reader's table. An option added or changed there has to
// be described here by hand as well, along with the rules on which options go together.
std::string HelpText(const ProgramFacts& facts, std::string_view usage) {
  const std::string name(facts.Name);
  const std::string data(facts.DataFile);
  const std::string descriptions(facts.DescriptionFile);
  // The chain starts with a std::string, so each + appends to a string. Literals that stand side
  // by side without a + are joined by the compiler first, and each output line needs its own line
  // end. The line breaks are fixed, so a longer file name makes its line longer instead of
  // wrapping it.
  return name + " " + std::string(facts.Version) + ": full-screen byte editor for " +
         std::string(facts.Edits) + "\n\n" + std::string(usage) +
         "\n"
         "Run it without arguments in the folder that holds the game files.\n"
         "It reads the description file " +
         descriptions + " there and reads and writes\n" + data +
         ", which is created empty when it is missing. Every accepted byte\n"
         "is written at once: there is no save step. The terminal must be at least\n"
         "80 columns by 24 rows.\n\n"
         "Each change is first written to a journal in $XDG_STATE_HOME/kvq-editors\n"
         "(else ~/.local/state/kvq-editors). U in the grid takes back this run's changes,\n"
         "newest first.\n\n"
         "  -R, --read-only       open the data file for reading only: nothing is written\n"
         "  --history             list the journal's changes to " +
         data + " here\n" +
         "  --undo[=N]            take back the newest change (N changes) not taken back\n"
         "  --descriptions[=all]  read " +
         descriptions +
         " as the editor does: the text\n"
         "                        of each offset it names (=all: of every offset), then\n"
         "                        each item the editor reads otherwise than a person may\n"
         "  --compare OTHER       list each byte that differs from OTHER in " +
         data +
         ":\n"
         "                        status 0 equal, 1 different, 2 unreadable\n"
         "  --export[=all]        the records as CSV on stdout: a column per offset the\n"
         "                        description file names (=all: every offset)\n"
         "  --import FILE         write the values of such a CSV table into " +
         data +
         ",\n"
         "                        each change journaled (with -R: list, write nothing)\n"
         "  -h, --help            this text\n"
         "  -V, --version         the version\n\n"
         "One action at a time: --history, --undo, --descriptions, --compare, --export\n"
         "and --import each run instead of the editor and cannot go together. -R goes\n"
         "with the editor and with every action but --undo; with --import it writes\n"
         "nothing.\n"
         "-h and -V win over everything else. No option may be given twice.\n\n" +
         KeyTable(facts) +
         "\n"
         "Exit status: 0 after Alt-Q, 1 after an error report, 2 for a wrong argument or\n"
         "without an interactive terminal, 128+N when ended by signal N.\n\n"
         "More in: man " +
         name + "\n";
}

}  // namespace core
