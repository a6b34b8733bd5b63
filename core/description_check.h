// A check of the description file for modders (--descriptions): reads it with the editor's own
// reader and prints, for every offset of the record, the text the editor will show, then a line
// for each item that looks wrong. Needs no terminal and touches no data file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/descriptions.h"
#include "core/profile.h"

namespace core {

// What a program does to the texts after reading them, before they are shown (the roster editor
// gives its name bytes the text of the first); nothing for none.
using ShownDescriptions = void (*)(OffsetDescriptions& texts);

// The check's output for a file read in full: one line per record offset ("005  Rank"), then a
// line per finding ("line 7: ..."). The texts are shown with every byte outside printable ASCII
// as \xNN.
struct DescriptionCheck {
  std::vector<std::string> Offsets;
  std::vector<std::string> Findings;
};

// Reads the profile's description file as the editor does and fills check; the editor's error
// report (through Fail) when the reading fails, with the findings up to there already in check.
void CheckDescriptionFile(const EditorProfile& profile, ShownDescriptions shown,
                          DescriptionCheck& check);

// --descriptions: the check printed on stdout; status 0 when the file reads, 1 when the editor
// would stop on it (the report on stderr, the findings up to there on stdout).
int PrintDescriptionCheck(const EditorProfile& profile, ShownDescriptions shown);

}  // namespace core
