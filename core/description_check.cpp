/*
 * Follows the editor's reader through a description file and turns whatever it takes otherwise
 * than it reads into notes with line numbers. The reader calls back for a number item, for a
 * finished pair and for the end of the reading; the checker keeps the previous pair and the
 * waiting number between these calls, since many notes depend on the neighbouring item. After the
 * reading, the texts as shown are compared with the pairs that set them. Notes are collected in
 * the order they arise and sorted by line only at the end, also when the reading fails halfway, so
 * that the findings up to the failure still reach the output.
 */
#include "core/description_check.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "core/description_items.h"
#include "core/printed.h"
#include "core/standard_output.h"
#include "platform/run/escape.h"
#include "platform/run/program.h"
#include "platform/run/report.h"

namespace core {
namespace {

// A file full of faults yields no more lines than this; the rest are counted.
constexpr std::size_t kFindingLimit = 200;
// An offset named more often is named with the lines of its first namings only.
constexpr std::size_t kNamingLinesListed = 5;

// Begins with its own semicolon, so it goes straight after a clause, with no blank or full stop
// before it.
constexpr const char* kStops = "; the editor will stop with \"Input past end of file\"";
constexpr const char* kAsZero = "the editor reads it as a number of value 0";

// The pairs that set one entry.
struct Naming {
  // Goes on counting past the lines listed; ShownNotes compares it with lines.size() to choose
  // between "on lines" and "first on lines".
  int count = 0;
  std::vector<int> lines;  // of the first kNamingLinesListed number items
  DescriptionPair last;
};

// Order of use: namings is sized, the reading drives pending, Pair and End, then ShownNotes, and
// Finish last. A note added after Finish would reach no output.
struct Checker {
  const EditorProfile& profile;
  std::vector<std::pair<int, std::string>> notes;  // line, text
  std::size_t unlisted = 0;
  // The pair before the one being noted. It tells whether a number item stands on the line where
  // the last text ended, and where the file broke off.
  std::optional<DescriptionPair> previous;
  std::optional<DescriptionItem> pending;  // a number item whose text is not read yet
  // Stays false when the reading fails before END, which is what lets Finish look for a missing
  // end mark.
  bool ended = false;
  std::vector<Naming> namings;

  int First() const { return profile.DescriptionFirstNumber; }

  // An entry as the screen numbers it and, where the file counts the bytes otherwise, as the
  // file does.
  std::string Place(int index) const {
    // With a first number of 1, index 4 gives "byte number 5 (screen offset 004)"; with 0 the two
    // numberings agree and one is enough.
    if (First() == 0) return Printed("offset %03d", index);
    return Printed("byte number %d (screen offset %03d)", index + First(), index);
  }

  // With a first number of 1 and a limit of 100 the range reads 1 to 100, screen offsets 000 to
  // 099.
  std::string NoPlace() const {
    const int limit = profile.DescriptionLimit;
    if (First() == 0) return Printed("names no offset (the numbers go from 0 to %d)", limit - 1);
    return Printed("names no byte (the byte numbers go from %d to %d, screen offsets 000 to %03d)",
                   First(), First() + limit - 1, limit - 1);
  }

  // The first number is taken off before the rounding, as in EntryIndexOf, and that decides the
  // halves: with a first number of 1, 3.5 becomes 2.5 and then index 2, which is byte number 3 and
  // not 4.
  std::string Rounding() const {
    if (First() == 0) return "rounded to the nearest whole number, a half to the even one";
    return Printed("less %d, rounded to the nearest whole number, a half to the even one", First());
  }

  // The limit keeps the notes made first, not those with the lowest lines, because sorting comes
  // later. Notes from ShownNotes are therefore the first to be merely counted.
  void Note(int line, std::string text) {
    if (notes.size() < kFindingLimit) {
      notes.emplace_back(line, std::move(text));
    } else {
      ++unlisted;
    }
  }

  // What becomes of the pair's text.
  std::string Consequence(const DescriptionPair& pair) const {
    // Both results begin with a comma and continue the caller's sentence. Index is dereferenced
    // only for a stored pair, which ReadDescriptions marks so only when the index has a value.
    const std::string text = QuotedItem(pair.Text.Text);
    if (pair.Stored) {
      return ", so " + text + Printed(" (line %d) describes ", pair.Text.Line) + Place(*pair.Index);
    }
    return ", which " + NoPlace() + ": " + text + Printed(" (line %d) is dropped", pair.Text.Line);
  }

  // A number item that does not begin with a number: why it is there, and that it counts as 0.
  std::string NotANumber(const DescriptionPair& pair) const {
    // The first case that fits gives the reason, so their order matters. The outcome of counting
    // as 0 depends on the profile: with a first number of 0 the text goes to offset 000, with 1
    // the index is -1 and the text is dropped.
    const std::string& item = pair.Number.Text;
    const std::string consequence = Consequence(pair);
    const bool afterText = previous && EndLineOf(previous->Text) == pair.Number.Line;
    // An item written as two double quotes is empty too, but it is no blank line; the Quoted test
    // lets it through to the cases below.
    if (item.empty() && !pair.Number.Quoted) {
      if (afterText) {
        return "the comma after " + QuotedItem(previous->Text.Text) +
               " begins another item, empty, and " + kAsZero + consequence;
      }
      return std::string("a line that is empty or blank is an item of its own, and ") + kAsZero +
             consequence;
    }
    if (item.starts_with("\xEF\xBB\xBF")) {
      return QuotedItem(item) +
             " begins with the bytes EF BB BF, the mark an editor saving UTF-8 puts at the "
             "start: " +
             "the reader takes them as part of the item, and " + kAsZero + consequence;
    }
    if (!pair.Number.Quoted && TrimmedItem(item).starts_with('"')) {
      return "a tab before the double quote leaves " + QuotedItem(item) +
             " unquoted: it runs to the next comma or line end, and " + kAsZero + consequence;
    }
    if (IsMisspeltEnd(item)) {
      return QuotedItem(item) + " is not the end mark: " + MisspeltEndReason(item) + "; " +
             kAsZero + consequence;
    }
    // Behind a text on the same line, a part that looks like a comment is more likely the rest of
    // a text cut at its comma, so it is left to the cases below.
    if (!afterText && LooksLikeComment(item)) {
      return QuotedItem(item) +
             " looks like a comment, but the file holds no comments: " + kAsZero + consequence;
    }
    if (afterText && previous->Text.Quoted) {
      return QuotedItem(item) + " follows the quoted text " + QuotedItem(previous->Text.Text) +
             " on its line: what follows a closing quote is the next item, and " + kAsZero +
             consequence;
    }
    // Only after a pair that was itself read right: later misreadings follow from the first.
    const std::string& text = afterText ? previous->Text.Text : item;
    if (afterText && BeginsWithNumber(previous->Number.Text) && !text.starts_with('"')) {
      const std::string shown = platform::EscapeToAscii(text);
      return QuotedItem(item) + " follows the text " + QuotedItem(text) +
             " after a comma: an unquoted text ends at a comma, and the rest is read as a number "
             "of value 0" +
             consequence + "; quote a text that holds a comma: " +
             platform::EscapeToAscii(previous->Number.Text) + ",\"" + shown + ", " +
             platform::EscapeToAscii(item) + "\"";
    }
    return QuotedItem(item) + " is not a number; it counts as 0" + consequence;
  }

  // A number item that the editor takes otherwise than it reads, or that names no entry.
  void NumberNote(const DescriptionPair& pair) {
    const std::string& item = pair.Number.Text;
    const int line = pair.Number.Line;
    const NumberReading reading = ReadNumberItem(item);
    if (!reading.IsNumber) {
      Note(line, NotANumber(pair));
      return;
    }
    // Compares values, not spelling: "5.0" is whole and gets no note, while "5.5" does.
    const bool whole = reading.Value == std::floor(reading.Value);
    // Blanks after the number do not count as an ignored part, so "5 " passes. An item with both
    // an ignored part and a fraction gets one note that covers both.
    if (!TrimmedItem(std::string_view(item).substr(reading.End)).empty()) {
      std::string note = IgnoredPartNote(item, reading);
      if (!whole) note += ", " + Rounding();
      Note(line, note + Consequence(pair));
    } else if (!whole) {
      Note(line, QuotedItem(item) + " is not a whole number: the editor takes it " + Rounding() +
                     Consequence(pair));
    } else if (!pair.Stored) {
      // A plain whole number out of range. With a first number of 1 and a limit of 100, both 0 and
      // 101 end here.
      Note(line, std::string(First() == 0 ? "number " : "byte number ") + QuotedItem(item) + " " +
                     NoPlace() + "; the pair is skipped");
    }
  }

  // A stored text whose quotes, line ends or tabs show otherwise than they read in the file.
  void ShapeNote(const std::string& of, const DescriptionItem& text) {
    // At most one of the three notes is made, the line ends going first: a quoted text over
    // several lines that also holds a tab is reported for its line ends only.
    const int ends = LineEndsIn(text.Text);
    if (text.Quoted && ends > 0) {
      Note(text.Line, of +
                          Printed(" runs over %d line end%s to line %d", ends, ends == 1 ? "" : "s",
                                  text.Line + ends) +
                          ": a quoted text ends only at the next double quote, and the editor "
                          "shows each line-end byte as a glyph");
    } else if (!text.Quoted && TrimmedItem(text.Text).starts_with('"')) {
      Note(text.Line, "a tab before the double quote leaves " + of +
                          " unquoted: it runs to the next comma or line end, quote included, as " +
                          QuotedItem(text.Text));
    } else if (text.Text.find('\t') != std::string::npos) {
      Note(text.Line, of + " holds a tab, which the editor shows as a glyph of its own (byte 09), "
                           "not as blanks");
    }
  }

  // A stored text on a later line than a number read right, which had no text of its own: END
  // or a comment taken for its text.
  void OwnLineNote(const std::string& of, const DescriptionPair& pair) {
    const DescriptionItem& text = pair.Text;
    if (text.Line == EndLineOf(pair.Number) || text.Quoted || !BeginsWithNumber(pair.Number.Text)) {
      return;
    }
    const std::string why = "the number " + QuotedItem(pair.Number.Text) +
                            Printed(
                                " (line %d) has no text on its line, so the next item is its "
                                "text",
                                pair.Number.Line);
    if (text.Text == "END") {
      Note(text.Line, "'END' here is " + of + ", not the end mark: " + why);
    } else if (LooksLikeComment(text.Text)) {
      Note(text.Line, of + ", " + QuotedItem(text.Text) +
                          ", looks like a comment, but the file holds no comments: " + why);
    }
  }

  // A stored text that shows otherwise than it reads in the file.
  void TextNote(const DescriptionPair& pair) {
    // Needs a stored pair, as it dereferences Index. The text is still uncut here, because
    // ReadDescriptions reports the pair before it shortens the text; the length note below depends
    // on that.
    const DescriptionItem& text = pair.Text;
    if (text.Unclosed) return;  // the end of the reading names it
    const std::string of = "the text of " + Place(*pair.Index);
    ShapeNote(of, text);
    const std::string utf8 = Utf8Note(text.Text);
    if (!utf8.empty()) Note(text.Line, of + utf8);
    OwnLineNote(of, pair);
    // A number that lost its text shifts what follows: the items 5, 6, Rank pair 5 with the text
    // 6, and then Rank is read as a number.
    if (IsOnlyNumber(text.Text)) {
      Note(text.Line, of + " is " + QuotedItem(text.Text) +
                          ", a number: the pairs may be out of step from here");
    }
    if (text.Text.size() > kDescriptionMaxLength) {
      Note(text.Line, of + Printed(" has %zu characters; the editor shows the first %zu",
                                   text.Text.size(), kDescriptionMaxLength));
    }
  }

  // NumberNote must run before previous is replaced at the end, or the pair would be compared with
  // itself. Clearing pending marks that the number got its text.
  void Pair(const DescriptionPair& pair) {
    pending.reset();
    NumberNote(pair);
    if (pair.EndsReading) {
      Note(pair.Text.Line, "'END' as the text of a skipped pair ends the reading here");
    }
    if (pair.Stored) {
      const int index = *pair.Index;
      // The reader accepts indexes up to DescriptionLimit, which may lie beyond the record. Such a
      // text is stored but has no byte to stand at, so its shape is not examined.
      if (index >= profile.RecordLength) {
        Note(pair.Number.Line,
             "number " + QuotedItem(pair.Number.Text) +
                 Printed(" describes no byte of the record (offsets 000 to %03d); its text is "
                         "never shown",
                         profile.RecordLength - 1));
      } else {
        TextNote(pair);
      }
      // A stored index is below DescriptionLimit, so DescriptionCount, the size of namings, must
      // not be smaller than that limit.
      Naming& naming = namings[static_cast<std::size_t>(index)];
      ++naming.count;
      if (naming.lines.size() < kNamingLinesListed) naming.lines.push_back(pair.Number.Line);
      naming.last = pair;
    }
    previous = pair;
  }

  // A leftLine of 0 means that nothing follows the end mark, and then no note is made.
  void End(int endLine, int leftLine) {
    ended = true;
    if (leftLine != 0) {
      Note(leftLine, Printed("the reading stopped at END on line %d; this and everything after "
                             "it is ignored",
                             endLine));
    }
  }

  // The file ended where an item was expected.
  void MissingEnd() {
    // pending is tested before previous because it is the later item: while it is set, the file
    // ended in wait for its text, and previous still holds the pair before it.
    if (pending && pending->Unclosed) {
      Note(pending->Line, std::string("END is missing: the double quote that opens this item has "
                                      "no closing quote, so the item runs to the end of the file") +
                              kStops);
    } else if (pending) {
      const std::string& item = pending->Text;
      const std::string what =
          item.empty() && !pending->Quoted
              ? std::string("an empty line")
              : QuotedItem(item) +
                    (IsMisspeltEnd(item) ? " (" + MisspeltEndReason(item) + ")" : "");
      Note(pending->Line, "END is missing: the file ends after " + what +
                              " on this line, read as a number, where its text is expected" +
                              kStops);
    } else if (previous && previous->Text.Unclosed) {
      Note(previous->Text.Line,
           std::string("END is missing: the double quote that opens the text on this line has no "
                       "closing quote, so the text runs to the end of the file") +
               kStops);
    } else if (previous) {
      const int line = EndLineOf(previous->Text);
      Note(line, Printed("END is missing: the file ends after line %d, where a number or END is "
                         "expected",
                         line) +
                     kStops);
    } else {
      Note(1, std::string("END is missing: the file holds no item") + kStops);
    }
  }

  // The notes in the order of the file's lines, into check.
  void Finish(DescriptionCheck& check) {
    // Other failures of the reading also leave ended false; the report line tells them apart, so a
    // missing END is named only for that one error. MissingEnd has to come before the sort to take
    // its place among the lines.
    if (!ended && platform::LastReportLine().starts_with("Input past end of file")) MissingEnd();
    // Stable, so that notes on one line keep the order they were made in, a pair's number before
    // its text.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [line, text] : notes)
      check.Findings.push_back(Printed("line %d: ", line) + text);
    if (unlisted > 0) check.Findings.push_back(Printed("... and %zu more", unlisted));
  }

  // What the texts shown say of the pairs read: a text that another replaces, an offset named
  // more than once.
  void ShownNotes(const OffsetDescriptions& texts) {
    for (int k = 0; k < profile.RecordLength; ++k) {
      const Naming& naming = namings[static_cast<std::size_t>(k)];
      const std::string& shown = texts[static_cast<std::size_t>(k)];
      // Cut as the reader cuts it; otherwise a text over the length limit would always differ from
      // the one shown and be reported as replaced.
      const std::string stored = naming.last.Text.Text.substr(0, kDescriptionMaxLength);
      // An empty text is shown as "Unknown" by the reader itself, which is no replacement to
      // report.
      if (naming.count == 0 || stored.empty()) continue;
      // The last pair wins in the reader, so a difference here comes from the shown callback,
      // which changed the texts after the reading.
      if (stored != shown) {
        Note(naming.last.Number.Line, "the text for " + Place(k) +
                                          " is not shown: the editor shows " + QuotedItem(shown) +
                                          " there");
      } else if (naming.count > 1) {
        std::string lines;
        for (std::size_t n = 0; n < naming.lines.size(); ++n) {
          const bool last = n + 1 == naming.lines.size();
          lines += Printed(n == 0 ? "%d" : (last ? " and %d" : ", %d"), naming.lines[n]);
        }
        const bool all = naming.lines.size() == static_cast<std::size_t>(naming.count);
        Note(naming.last.Number.Line,
             Place(k) +
                 Printed(" is named %d times, %s lines ", naming.count, all ? "on" : "first on") +
                 lines + "; the editor shows the last text, " + QuotedItem(shown) +
                 Printed(" (line %d)", naming.last.Text.Line));
      }
    }
  }
};

}  // namespace

// The reading runs first, then shown alters the texts, and only then are they listed and compared,
// so that both steps see what the editor will show.
void CheckDescriptionFile(const EditorProfile& profile, ShownDescriptions shown,
                          OffsetListing listing, DescriptionCheck& check) {
  Checker checker{profile, {}, 0, std::nullopt, std::nullopt, false, {}};
  checker.namings.resize(static_cast<std::size_t>(profile.DescriptionCount));
  const DescriptionWatch watch{
      [&checker](const DescriptionItem& number) { checker.pending = number; },
      [&checker](const DescriptionPair& pair) { checker.Pair(pair); },
      [&checker](int endLine, int leftLine) { checker.End(endLine, leftLine); },
  };
  // The findings go into check also when the reading ends the program.
  struct Tail {
    // Declared after checker and so destroyed before it. The destructor also runs on a normal
    // return, including the early one for kEvery, and so takes in the notes of ShownNotes.
    Checker& checker;
    DescriptionCheck& check;
    ~Tail() { checker.Finish(check); }
  } tail{checker, check};
  OffsetDescriptions texts = ReadDescriptions(profile, &watch);
  if (shown) shown(texts);
  int named = 0;
  for (int k = 0; k < profile.RecordLength; ++k) {
    const std::string& text = texts[static_cast<std::size_t>(k)];
    // Tells a text from a gap by the word the reader fills gaps with, so a file that writes
    // "Unknown" itself counts as giving no text there.
    if (text != "Unknown") ++named;
    if (listing == OffsetListing::kEvery || text != "Unknown") {
      check.Offsets.push_back(Printed("%03d  ", k) + platform::EscapeToAscii(text));
    }
  }
  checker.ShownNotes(texts);
  if (listing == OffsetListing::kEvery) return;
  const int length = profile.RecordLength;
  // Only offsets within the record are counted: with 37 texts in a record of 100 bytes the summary
  // gives 37 and the other 63.
  if (named == length) {
    check.Summary.push_back(Printed("All %d offsets have a text.", length));
  } else if (named == 0) {
    check.Summary.push_back(Printed("No offset has a text: all %d show \"Unknown\".", length));
  } else {
    check.Summary.push_back(
        Printed("%d of %d offsets have a text; the other %d show \"Unknown\" "
                "(--descriptions=all lists every offset).",
                named, length, length - named));
  }
  if (profile.DescriptionFirstNumber != 0) {
    check.Summary.push_back(
        Printed("The file numbers the bytes from %d: its byte number %d is "
                "offset 000 here and on the screen.",
                profile.DescriptionFirstNumber, profile.DescriptionFirstNumber));
  }
}

// check lives outside the lambda, so what was found before a failed reading is still there to
// print afterwards.
int PrintDescriptionCheck(const EditorProfile& profile, ShownDescriptions shown,
                          OffsetListing listing) {
  DescriptionCheck check;
  const int status =
      platform::RunWithoutScreen([&] { CheckDescriptionFile(profile, shown, listing, check); });
  std::string out;
  // The parts, one blank line between two.
  for (const std::vector<std::string>* part : {&check.Offsets, &check.Summary, &check.Findings}) {
    if (part->empty()) continue;
    // The blank line goes before a part and only when something precedes it, so an empty part
    // leaves no double gap.
    if (!out.empty()) out += "\n";
    for (const std::string& line : *part) out += line + "\n";
  }
  // A reader that has gone (a pipe closed early) makes the status 1, not a death by SIGPIPE.
  int error = 0;
  const bool written = WriteToStdout(out, error);
  platform::WriteExitNotes();
  return written ? status : 1;
}

}  // namespace core
