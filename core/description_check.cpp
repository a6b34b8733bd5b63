/*
 * Checks a description file by reading it with ReadDescriptions, the function the editor's
 * start-up uses, while a Checker watches each pair go by. Checker turns doubtful pairs into
 * findings and remembers the last pair stored for each entry. After the reading,
 * CheckDescriptionFile lists the text of every record offset and compares it with that remembered
 * pair. PrintDescriptionCheck runs this without the screen and prints the offsets first, then the
 * findings.
 */
#include "core/description_check.h"

#include <optional>

#include "core/arguments.h"
#include "core/printed.h"
#include "platform/escape.h"
#include "platform/program.h"

namespace core {
namespace {

// A file full of faults yields no more lines than this; the rest are counted.
constexpr std::size_t kFindingLimit = 200;

// A text from the file as it can go to a terminal: printable ASCII as it is, any other byte as
// \xNN (the texts are in the game's code page, not UTF-8).
std::string Shown(std::string_view text) {
  return platform::EscapeToAscii(text);
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  quoted.append(Shown(text));
  quoted.push_back('\'');
  return quoted;
}

// An item that is a number and nothing else, as a text that slipped into a number's place is.
bool IsOnlyNumber(std::string_view item) {
  // Both tests are needed: "12 rounds" may begin with a number, but the letter r rules it out
  // below.
  if (!BeginsWithNumber(item)) return false;
  for (const char c : item) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == ' ' || c == '&' ||
          c == 'H' || c == 'h')) {
      return false;
    }
  }
  return true;
}

// Lives for one reading and is called back for its pairs in order. It only refers to profile and
// check, so both must outlive it. describedOn and lastPair need one element per DescriptionCount
// entry before the first call, because Pair indexes them unchecked.
struct Checker {
  const EditorProfile& profile;
  DescriptionCheck& check;
  std::size_t unlisted = 0;
  std::optional<DescriptionPair> previous;
  std::vector<int> describedOn;           // per entry, the line of the pair that set it, or 0
  std::vector<DescriptionPair> lastPair;  // per entry, the pair that set it last

  std::string OffsetName(int index) const { return Printed("offset %03d", index); }

  void Note(int line, const std::string& text) {
    if (check.Findings.size() < kFindingLimit) {
      check.Findings.push_back(Printed("line %d: ", line) + text);
    } else {
      // Past the limit only the count grows; Tail later turns it into one closing line.
      ++unlisted;
    }
  }

  void Pair(const DescriptionPair& pair) {
    const int first = profile.DescriptionFirstNumber;
    if (!BeginsWithNumber(pair.Number)) {
      // pair.Index is dereferenced only for a stored pair; a skipped one gets the wording that its
      // text is dropped.
      const std::string consequence =
          pair.Stored
              ? ", so " + Quoted(pair.Text) + Printed(" (line %d) describes ", pair.TextLine) +
                    OffsetName(*pair.Index)
              : Printed(", which names no offset: %s (line %d) is dropped",
                        Quoted(pair.Text).c_str(), pair.TextLine);
      // Only after a pair that was itself read right: later misreadings follow from the first.
      if (previous && previous->TextLine == pair.NumberLine && BeginsWithNumber(previous->Number)) {
        Note(pair.NumberLine,
             Quoted(pair.Number) + " follows the text " + Quoted(previous->Text) +
                 " after a comma: an unquoted text ends at a comma, and the rest is read as a "
                 "number of value 0" +
                 consequence + "; quote a text that holds a comma: " + Shown(previous->Number) +
                 ",\"" + Shown(previous->Text) + ", " + Shown(pair.Number) + "\"");
      } else {
        Note(pair.NumberLine,
             Quoted(pair.Number) + " is not a number; it counts as 0" + consequence);
      }
    } else if (!pair.Stored) {
      Note(pair.NumberLine,
           "number " + Quoted(pair.Number) +
               Printed(" names no offset (the numbers go from %d to %d); the pair is skipped",
                       first, first + profile.DescriptionLimit - 1));
    }
    if (pair.EndsReading) {
      Note(pair.TextLine, "'END' as the text of a skipped pair ends the reading here");
    }
    if (pair.Stored) {
      const int index = *pair.Index;
      const auto k = static_cast<std::size_t>(index);
      // The table may have more entries than the record has bytes: the ace profile has 94 entries
      // for 93 bytes, so index 93 is stored but gets this finding.
      if (index >= profile.RecordLength) {
        Note(pair.NumberLine,
             "number " + Quoted(pair.Number) +
                 Printed(" describes no byte of the record (offsets 000 to %03d); its text is "
                         "never shown",
                         profile.RecordLength - 1));
      }
      // A misread number that lands on a described entry is not reported as a repeat, since it
      // already has its own finding. describedOn keeps the first line, so a third description
      // still refers back to the first.
      if (describedOn[k] != 0 && BeginsWithNumber(pair.Number)) {
        Note(pair.NumberLine,
             OffsetName(index) + Printed(" is described again (first on line %d); the editor "
                                         "shows the later text",
                                         describedOn[k]));
      } else if (describedOn[k] == 0) {
        describedOn[k] = pair.NumberLine;
      }
      if (IsOnlyNumber(pair.Text)) {
        Note(pair.TextLine, "the text of " + OffsetName(index) + " is " + Quoted(pair.Text) +
                                ", a number: the pairs may be out of step from here");
      }
      if (pair.Text.size() > kDescriptionMaxLength) {
        Note(pair.TextLine, "the text of " + OffsetName(index) +
                                Printed(" has %zu characters; the editor shows the first %zu",
                                        pair.Text.size(), kDescriptionMaxLength));
      }
      // Overwritten by each later pair for the same entry, as the later text is the one the editor
      // shows.
      lastPair[k] = pair;
    }
    // Skipped pairs are remembered too, so the next call compares with the pair directly before
    // it.
    previous = pair;
  }

  void End(int endLine, int leftLine) {
    // A leftLine of 0 means that nothing was left behind END, and no finding is made.
    if (leftLine != 0) {
      Note(leftLine, Printed("the reading stopped at END on line %d; this and everything after "
                             "it is ignored",
                             endLine));
    }
  }
};

}  // namespace

void CheckDescriptionFile(const EditorProfile& profile, ShownDescriptions shown,
                          DescriptionCheck& check) {
  const auto count = static_cast<std::size_t>(profile.DescriptionCount);
  // The values follow the order of Checker's fields. The line numbers start at 0, which Pair takes
  // as "not described yet".
  Checker checker{profile, check, 0, std::nullopt, std::vector<int>(count), {}};
  checker.lastPair.resize(count);
  const DescriptionWatch watch{
      [&checker](const DescriptionPair& pair) { checker.Pair(pair); },
      [&checker](int endLine, int leftLine) { checker.End(endLine, leftLine); },
  };
  // The destructor adds the closing line on a normal return and also when an exception leaves the
  // function. It is declared after checker and so runs while checker still exists. With 250 notes
  // the list holds 200 findings and "... and 50 more".
  struct Tail {
    Checker& checker;
    ~Tail() {
      if (checker.unlisted > 0) {
        checker.check.Findings.push_back(Printed("... and %zu more", checker.unlisted));
      }
    }
  } tail{checker};
  OffsetDescriptions texts = ReadDescriptions(profile, &watch);
  // Runs before the loop, so the loop lists and compares the texts as this call leaves them. It
  // may be null, as it is for the ace editor.
  if (shown) shown(texts);
  // Needs DescriptionCount to be at least RecordLength, because lastPair is indexed by record
  // offset.
  for (int k = 0; k < profile.RecordLength; ++k) {
    const auto at = static_cast<std::size_t>(k);
    check.Offsets.push_back(Printed("%03d  ", k) + Shown(texts[at]));
    const DescriptionPair& set = checker.lastPair[at];
    // Cut to the length the editor shows; otherwise each overlong text, already noted in Pair,
    // would be reported here as not shown.
    std::string stored = set.Text.substr(0, kDescriptionMaxLength);
    if (set.Stored && !stored.empty() && stored != texts[at]) {
      checker.Note(set.NumberLine, "the text for " + checker.OffsetName(k) +
                                       " is not shown: the editor shows " + Quoted(texts[at]) +
                                       " there");
    }
  }
}

int PrintDescriptionCheck(const EditorProfile& profile, ShownDescriptions shown) {
  // Kept outside the lambda, so whatever has been collected is printed whatever status comes back.
  // Findings do not change that status.
  DescriptionCheck check;
  const int status =
      platform::RunWithoutScreen([&] { CheckDescriptionFile(profile, shown, check); });
  std::string out;
  for (const std::string& line : check.Offsets) out += line + "\n";
  // The blank line separates the two lists and is left out when either is empty.
  if (!check.Offsets.empty() && !check.Findings.empty()) out += "\n";
  for (const std::string& line : check.Findings) out += line + "\n";
  // A reader that has gone (a pipe closed early) makes the status 1, not a death by SIGPIPE.
  int error = 0;
  const bool written = WriteToStdout(out, error);
  platform::WriteExitNotes();
  // A failed write gives 1 whatever the check itself returned.
  return written ? status : 1;
}

}  // namespace core
