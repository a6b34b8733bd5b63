// A check of the description file for modders (--descriptions): reads it with the editor's own
// reader and prints the text the editor will show at the offsets the file names (or at every
// offset), then a line for each item that the editor reads otherwise than a person would. Needs
// no terminal and touches no data file.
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

// Which offsets the check lists: those that show a text from the file, or all of them.
enum class OffsetListing { kNamed, kEvery };

// The check's output for a file read in full: one line per listed record offset ("005  Rank");
// with kNamed a summary of how many offsets show "Unknown"; then a line per finding ("line 7:
// ..."), in the order of the file's lines. The texts are shown with every byte outside printable
// ASCII as \xNN.
struct DescriptionCheck {
  std::vector<std::string> Offsets;
  std::vector<std::string> Summary;
  std::vector<std::string> Findings;
};

// Reads the profile's description file as the editor does and fills check; the editor's error
// report (through Fail) when the reading fails, with the findings up to there already in check.
void CheckDescriptionFile(const EditorProfile& profile, ShownDescriptions shown,
                          OffsetListing listing, DescriptionCheck& check);

// --descriptions: the check printed on stdout; status 0 when the file reads, 1 when the editor
// would stop on it (the report on stderr, the findings up to there on stdout).
int PrintDescriptionCheck(const EditorProfile& profile, ShownDescriptions shown,
                          OffsetListing listing);

}  // namespace core
