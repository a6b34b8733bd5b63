/*
 * Checks that what core::CheckDescriptionFile says about a description file agrees with what
 * core::ReadDescriptions makes of the same file. CheckFile writes the file, runs both and returns
 * a Checked; the tests then compare findings, offset list and summary with expected words, and
 * ExpectClaimsHold compares the findings with the texts the reader gave. Offsets count from 0,
 * while the roster's file numbers its bytes from 1, so number 6 there is offset 005.
 */
#include "core/description_check.h"

#include <gtest/gtest.h>

#include <regex>

#include "core/printed.h"
#include "editor_fixture.h"
#include "platform/run/program.h"
#include "roster/start.h"
#include "test_support.h"

namespace {

using namespace testing_support;

// Holds the outcome of the check beside that of the reader, so a test can set one against the
// other. The two statuses are kept apart because the check has to end the way the reader does on
// the same file.
struct Checked {
  int status = 0;  // of the check
  core::DescriptionCheck check;
  int readStatus = 0;  // of the editor's reader on the same file
  core::OffsetDescriptions texts;

  // Joins the findings, one per line, so that a test can search across them or show them in a
  // failure message; no findings give an empty string.
  std::string Findings() const {
    std::string all;
    for (const std::string& line : check.Findings) all += line + "\n";
    return all;
  }
};

// The check and the editor's own reader (with the roster's shared name bytes) on one file.
Checked CheckFile(bool roster, const std::string& text,
                  core::OffsetListing listing = core::OffsetListing::kNamed) {
  const core::EditorProfile profile =
      roster ? editor_fixture::RosterValues() : editor_fixture::AceValues();
  // A null pointer stands for no sharing, as for the ace, and is tested before the call below. The
  // check is handed the same function, so both sides work from the same rule.
  const core::ShownDescriptions shown = roster ? roster::ShareNameDescription : nullptr;
  WriteFile(profile.DescriptionFileName, text);
  Checked run;
  run.status = platform::RunWithoutScreen(
      [&] { core::CheckDescriptionFile(profile, shown, listing, run.check); });
  // The sharing has to follow the read, since it works on the texts just read; without it the
  // roster's name bytes after the first would differ from what the check reports.
  run.readStatus = platform::RunWithoutScreen([&] {
    run.texts = core::ReadDescriptions(profile);
    if (shown) shown(run.texts);
  });
  return run;
}

// Every claim of the findings that a text describes an offset, or that the editor shows a text
// at one, holds for what the editor's reader gave. Returns how many claims it checked.
int ExpectClaimsHold(const Checked& run) {
  // 'text' (line N) describes offset 005 | byte number 6 (screen offset 005)
  const std::regex describes(
      "'([^']*)' \\(line \\d+\\) describes (?:offset (\\d{3})|byte number (\\d+) \\(screen offset "
      "(\\d{3})\\))");
  // Matches a finding about an offset named more than once. Group 1 holds an ace offset, group 2 a
  // roster screen offset and group 3 the text that is shown. Both patterns repeat the wording of
  // the findings, so a changed wording would match nothing and lower the count of claims.
  const std::regex showsLast(
      "^line \\d+: (?:offset (\\d{3})|byte number \\d+ \\(screen offset (\\d{3})\\)) is named "
      "\\d+ times.*the editor shows the last text, '([^']*)'");
  int claims = 0;
  for (const std::string& finding : run.check.Findings) {
    SCOPED_TRACE(finding);
    std::smatch m;
    if (std::regex_search(finding, m, describes)) {
      // Group 3 takes part only in the roster's form of the sentence, where group 4 then holds the
      // offset; in the ace's form the offset is in group 2.
      const bool byNumber = m[3].matched;
      const int offset = std::stoi(byNumber ? m[4].str() : m[2].str());
      if (byNumber) {
        EXPECT_EQ(std::stoi(m[3].str()), offset + 1);
      }
      const std::string& text = m[1].str();
      // The reader's text there, unless a later pair for the offset replaced it.
      if (run.texts.at(static_cast<std::size_t>(offset)) != text) {
        EXPECT_NE(run.Findings().find("is named"), std::string::npos)
            << "'" << text << "' is not at " << offset;
      }
      ++claims;
    }
    // A finding can match both patterns and then counts as two claims. This search fills m anew,
    // so its group numbers belong to the second pattern.
    if (std::regex_search(finding, m, showsLast)) {
      const int offset = std::stoi(m[1].matched ? m[1].str() : m[2].str());
      EXPECT_EQ(run.texts.at(static_cast<std::size_t>(offset)), m[3].str());
      ++claims;
    }
  }
  return claims;
}

class DescriptionCheckTest : public TempDirTest {};

struct NumberCase {
  bool roster;
  const char* item;
};

// A number item the editor reads otherwise than a person: the check names it on its line, and
// where the check says its text goes is where the reader put it.
TEST_F(DescriptionCheckTest, NumberItemsAreNamedWithTheOffsetTheReaderGivesThem) {
  // The reader takes a number up to the first character that does not fit, then rounds halves to
  // the even number. So '1e1' is 1 and not 10, '10.5' goes to offset 010 but '11.5' to 012, and
  // '94.4' becomes 94, past the ace's last entry 93, and is dropped. In the roster '19.5' and
  // '20.5' both become byte number 20, offset 019, and '0.6' becomes byte number 1, offset 000.
  const NumberCase cases[] = {
      {false, "0A"},    {false, "1O"},   {false, "1e1"},     {false, "10.5"},   {false, "11.5"},
      {false, "0x0A"},  {false, "&H1G"}, {false, "20 Rank"}, {false, ".5"},     {false, "6.7"},
      {false, "1.2.3"}, {false, "-0.4"}, {false, "7d2"},     {false, "3E+1"},   {false, "+0x10"},
      {false, "92.5x"}, {false, "94.4"}, {true, "0A"},       {true, "20.5"},    {true, "19.5"},
      {true, "1O"},     {true, "125.4"}, {true, "0.6"},      {true, "17 Rank"}, {true, "&H11x"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(std::string(c.roster ? "roster " : "ace ") + c.item);
    const Checked run =
        CheckFile(c.roster, "30,Other\r\n" + std::string(c.item) + ",Marker\r\nEND\r\n");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.check.Findings.size(), 1u) << run.Findings();
    const std::string& finding = run.check.Findings[0];
    EXPECT_EQ(finding.rfind("line 2: '" + std::string(c.item) + "'", 0), 0u) << finding;
    int at = -1;
    for (std::size_t k = 0; k < run.texts.size(); ++k) {
      // Keeps the first offset with the text. In the roster a text at offset 000 is copied to the
      // name bytes up to 015, so for '1O' or '0.6' Marker stands at 16 offsets, of which 000 is
      // the one the file described.
      if (run.texts[k] == "Marker" && at < 0) at = static_cast<int>(k);
    }
    // No offset holds the text when the number falls outside the file's range, as with the
    // roster's '0A', which is 0 where bytes count from 1.
    if (at < 0) {
      EXPECT_NE(finding.find("'Marker' (line 2) is dropped"), std::string::npos) << finding;
    } else {
      // Exactly one claim is required, since a finding whose wording no longer matched would
      // otherwise pass without a comparison.
      EXPECT_EQ(ExpectClaimsHold(run), 1) << finding;
      const std::string place =
          c.roster ? core::Printed("describes byte number %d (screen offset %03d)", at + 1, at)
                   : core::Printed("describes offset %03d", at);
      EXPECT_NE(finding.find(place), std::string::npos) << finding;
    }
  }
}

TEST_F(DescriptionCheckTest, NumbersAPersonReadsAlikeGoUnnamed) {
  for (const char* item : {"5", " 5 ", "+5", "5.0", "5.", "05", "&H5", "&h05", "\"5\"", "\t5"}) {
    SCOPED_TRACE(item);
    const Checked run = CheckFile(false, std::string(item) + ",Rank\r\nEND\r\n");
    // Shows that the item did reach offset 005, so the lack of findings means agreement rather
    // than an unread pair.
    EXPECT_EQ(run.texts[5], "Rank");
    EXPECT_EQ(run.Findings(), "");
  }
}

// Gives one whole file with the findings it must produce, in order and without extras. The status
// is expected of the check and of the reader alike: 0 where the reading ends at END, 1 where the
// file runs out first.
struct ShapeCase {
  const char* name;
  bool roster;
  std::string text;
  int status;
  std::vector<std::string> findings;  // each the start of a finding, "line N: ..."
};

// Tabs, blank and comment lines, UTF-8, offsets named twice, a missing END, and the advice to
// quote a text only where a comma split it.
TEST_F(DescriptionCheckTest, ItemsReadOtherwiseThanTheyLookAreNamedOnTheirLine) {
  const std::string stops = "; the editor will stop with \"Input past end of file\"";
  // Items pair up in order, so one extra item shifts those after it. In 'lower-case end' the item
  // 'end' counts as number 0 and takes 'END' for its text; the mark is used up and the file runs
  // out, hence status 1. In the roster's comment case the pairs are dropped, so 'END' as the text
  // of 'Name' ends the reading with status 0. The 9 glyphs of the longer UTF-8 case are the 2, 3
  // and 4 bytes of its three characters.
  const ShapeCase cases[] = {
      {"clean",
       false,
       "0,Aircraft\r\n3,\"Medals, and ribbons\"\r\n\"5\",Rank\r\nEND\r\n\r\n",
       0,
       {}},
      {"comma splits a text",
       false,
       "3,Medals, and ribbons\r\n4\r\nEND\r\n",
       0,
       {"line 1: 'and ribbons' follows the text 'Medals' after a comma: an unquoted text ends at a "
        "comma, and the rest is read as a number of value 0, so '4' (line 2) describes offset "
        "000; quote a text that holds a comma: 3,\"Medals, and ribbons\"",
        "line 2: the text of offset 000 is '4', a number: the pairs may be out of step from "
        "here"}},
      {"blank line between pairs",
       false,
       "5,Rank\r\n  \r\n6\r\nEND\r\n",
       0,
       {"line 2: a line that is empty or blank is an item of its own, and the editor reads it as a "
        "number of value 0, so '6' (line 3) describes offset 000",
        "line 3: the text of offset 000 is '6'"}},
      {"comma at the end of a line",
       false,
       "5,Rank,\r\n6\r\nEND\r\n",
       0,
       {"line 1: the comma after 'Rank' begins another item, empty, and the editor reads it as a "
        "number of value 0, so '6' (line 2) describes offset 000",
        "line 2: the text of offset 000 is '6'"}},
      {"comment line, ace",
       false,
       "# pilot record\r\nAircraft\r\n5,Rank\r\nEND\r\n",
       0,
       {"line 1: '# pilot record' looks like a comment, but the file holds no comments: the "
        "editor reads it as a number of value 0, so 'Aircraft' (line 2) describes offset 000"}},
      {"comment line, roster",
       true,
       "; entry bytes\r\n1,Name\r\nEND\r\n",
       0,
       {"line 1: '; entry bytes' looks like a comment, but the file holds no comments: the editor "
        "reads it as a number of value 0, which names no byte (the byte numbers go from 1 to 124, "
        "screen offsets 000 to 123): '1' (line 2) is dropped",
        "line 2: 'Name' is not a number",
        "line 3: 'END' as the text of a skipped pair ends the reading here"}},
      {"comment as the text of a number without one",
       false,
       "5\r\n// rank\r\nEND\r\n",
       0,
       {"line 2: the text of offset 005, '// rank', looks like a comment, but the file holds no "
        "comments: the number '5' (line 1) has no text on its line, so the next item is its text"}},
      {"tab inside a text",
       false,
       "5,\tRank\tof pilot\r\nEND\r\n",
       0,
       {"line 1: the text of offset 005 holds a tab, which the editor shows as a glyph of its own "
        "(byte 09), not as blanks"}},
      {"tab before a quote",
       false,
       "5,\t\"Rank, grade\"\r\n6\r\nEND\r\n",
       0,
       {"line 1: a tab before the double quote leaves the text of offset 005 unquoted: it runs to "
        "the next comma or line end, quote included, as '\"Rank'",
        "line 1: 'grade\"' is not a number; it counts as 0, so '6' (line 2) describes offset 000",
        "line 2: the text of offset 000 is '6'"}},
      {"text after a closing quote",
       false,
       "5,\"Rank\" grade\r\n6\r\nEND\r\n",
       0,
       {"line 1: 'grade' follows the quoted text 'Rank' on its line: what follows a closing quote "
        "is the next item, and the editor reads it as a number of value 0, so '6' (line 2) "
        "describes offset 000",
        "line 2: the text of offset 000 is '6'"}},
      {"quoted text over two lines",
       false,
       "5,\"Rank\r\nof pilot\"\r\nEND\r\n",
       0,
       {"line 1: the text of offset 005 runs over 1 line end to line 2: a quoted text ends only "
        "at the next double quote"}},
      {"UTF-8 text; a code page text is not",
       false,
       "5,Caf\xC3\xA9\r\n6,\x8E\x99\r\nEND\r\n",
       0,
       {"line 1: the text of offset 005 is UTF-8: the editor shows each of its bytes as a glyph of "
        "its own, so 1 character beyond ASCII (U+00E9) shows as 2 glyphs"}},
      {"UTF-8 of two to four bytes; an overlong form is not UTF-8",
       false,
       "5,na\xC3\xAFve \xE2\x80\x94 \xF0\x9F\x98\x80\r\n6,\xC0\xAF\r\nEND\r\n",
       0,
       {"line 1: the text of offset 005 is UTF-8: the editor shows each of its bytes as a glyph of "
        "its own, so 3 characters beyond ASCII (U+00EF U+2014 U+1F600) show as 9 glyphs"}},
      {"UTF-8 byte order mark",
       true,
       "\xEF\xBB\xBF"
       "1,Name\r\nEND\r\n",
       0,
       {"line 1: '\\xEF\\xBB\\xBF1' begins with the bytes EF BB BF, the mark an editor saving "
        "UTF-8 puts at the start: the reader takes them as part of the item, and the editor reads "
        "it as a number of value 0, which names no byte"}},
      {"lower-case end",
       false,
       "5,Rank\r\nend\r\nEND\r\n",
       1,
       {"line 2: 'end' is not the end mark: the end mark is END in capitals; the editor reads it "
        "as a number of value 0, so 'END' (line 3) describes offset 000",
        "line 3: END is missing: the file ends after line 3, where a number or END is "
        "expected" +
            stops}},
      {"named three times, ace",
       false,
       "5,Rank\r\n7,x\r\n5,Grade\r\n5.0,Class\r\nEND\r\n",
       0,
       {"line 4: offset 005 is named 3 times, on lines 1, 3 and 4; the editor shows the last "
        "text, 'Class' (line 4)"}},
      {"named twice, roster",
       true,
       "20,Rank\r\n20,Grade\r\n3,Second letter\r\nEND\r\n",
       0,
       {"line 2: byte number 20 (screen offset 019) is named 2 times, on lines 1 and 2; the "
        "editor shows the last text, 'Grade' (line 2)",
        "line 3: the text for byte number 3 (screen offset 002) is not shown: the editor shows "
        "'Unknown' there"}},
      {"roster byte number out of range",
       true,
       "0,Zero\r\n125,Over\r\nEND\r\n",
       0,
       {"line 1: byte number '0' names no byte (the byte numbers go from 1 to 124, screen offsets "
        "000 to 123); the pair is skipped",
        "line 2: byte number '125' names no byte"}},
      {"no END after a pair",
       false,
       "5,Rank\r\n6,Six\r\n",
       1,
       {"line 2: END is missing: the file ends after line 2, where a number or END is expected" +
        stops}},
      {"no END, a number without its text",
       true,
       "5,Rank\r\n6\r\n",
       1,
       {"line 2: END is missing: the file ends after '6' on this line, read as a number, where its "
        "text is expected" +
        stops}},
      {"no END: an empty file",
       false,
       "",
       1,
       {"line 1: END is missing: the file holds no item" + stops}},
      {"no END: a quote never closed",
       false,
       "5,\"Rank\r\n6,Six\r\nEND\r\n",
       1,
       {"line 1: END is missing: the double quote that opens the text on this line has no closing "
        "quote, so the text runs to the end of the file" +
        stops}},
      {"no END: END with a tab",
       false,
       "5,Rank\r\nEND\t\r\n",
       1,
       {"line 2: END is missing: the file ends after 'END\\x09' (a tab or blank beside END keeps "
        "it from being the end mark) on this line, read as a number, where its text is expected" +
        stops}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Checked run = CheckFile(c.roster, c.text);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.readStatus, c.status);
    // The counts must agree before the loop indexes the findings by k; a mismatch ends the test
    // here and prints what was found.
    ASSERT_EQ(run.check.Findings.size(), c.findings.size()) << run.Findings();
    for (std::size_t k = 0; k < c.findings.size(); ++k) {
      EXPECT_EQ(run.check.Findings[k].rfind(c.findings[k], 0), 0u)
          << "want: " << c.findings[k] << "\n got: " << run.check.Findings[k];
    }
    // The advice to quote goes only with a comma that split a text.
    const bool comma = std::string(c.name) == "comma splits a text";
    EXPECT_EQ(run.Findings().find("quote a text") != std::string::npos, comma);
    // The number of claims is not compared here, as a case may have findings that place no text at
    // an offset.
    if (c.status == 0) ExpectClaimsHold(run);
    if (c.status != 0) {
      EXPECT_TRUE(run.check.Offsets.empty());
    }
  }
}

TEST_F(DescriptionCheckTest, ByDefaultOnlyTheOffsetsWithATextAreListedAndTheOthersCounted) {
  // Entry 93 is read but lies past the 93 offsets listed, 000 to 092, so 'Never shown' is neither
  // listed nor counted: 2 with a text leave 91.
  const Checked ace = CheckFile(false, "5,Rank\r\n92,Last\r\n93,Never shown\r\nEND\r\n");
  EXPECT_EQ(ace.check.Offsets, (std::vector<std::string>{"005  Rank", "092  Last"}));
  EXPECT_EQ(ace.check.Summary,
            (std::vector<std::string>{"2 of 93 offsets have a text; the other 91 show \"Unknown\" "
                                      "(--descriptions=all lists every offset)."}));

  // The roster's name bytes show the text of the first; the file counts from 1.
  const Checked roster = CheckFile(true, "1,Name\r\n18,Rank\r\nEND\r\n");
  // Byte number 1 gives its text to offsets 000 to 015 and byte number 18 is offset 017, which
  // makes 17; 124 less 17 leaves the 107 in the summary.
  ASSERT_EQ(roster.check.Offsets.size(), 17u);
  EXPECT_EQ(roster.check.Offsets[15], "015  Name");
  EXPECT_EQ(roster.check.Offsets[16], "017  Rank");
  ASSERT_EQ(roster.check.Summary.size(), 2u);
  EXPECT_EQ(roster.check.Summary[0].rfind("17 of 124 offsets have a text; the other 107", 0), 0u);
  EXPECT_EQ(roster.check.Summary[1],
            "The file numbers the bytes from 1: its byte number 1 is "
            "offset 000 here and on the screen.");

  // END alone is a complete file; the summary then has a sentence of its own instead of a count of
  // 0.
  const Checked none = CheckFile(false, "END\r\n");
  EXPECT_TRUE(none.check.Offsets.empty());
  EXPECT_EQ(none.check.Summary,
            (std::vector<std::string>{"No offset has a text: all 93 show \"Unknown\"."}));

  const Checked every = CheckFile(false, "5,Rank\r\nEND\r\n", core::OffsetListing::kEvery);
  ASSERT_EQ(every.check.Offsets.size(), 93u);
  EXPECT_EQ(every.check.Offsets[4], "004  Unknown");
  EXPECT_EQ(every.check.Offsets[5], "005  Rank");
  EXPECT_TRUE(every.check.Summary.empty());
}

}  // namespace
