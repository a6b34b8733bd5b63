/*
 * Checks how a command line becomes a request, and what acting on that request does to the files.
 * The table-driven test hands argument lists straight to core::ReadRequest and compares each field
 * of the result. The AnswerArgumentsTest cases go one level up, through core::AnswerArguments, and
 * look at exit status, captured output and the options passed on to the editor. One of them first
 * makes an edit with scripted keys, so that there is a journal entry which a wrongly accepted
 * --undo would take back.
 */
#include "core/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ace/start.h"
#include "platform/files/file_names.h"
#include "platform/files/journal.h"
#include "test_support.h"

namespace {

using testing_support::Bytes;
using testing_support::ReadBytes;

// The programs' options and one that needs a value, as a later action may.
std::vector<core::OptionRow> TableWithValueOption() {
  std::vector<core::OptionRow> table(core::ProgramOptions().begin(), core::ProgramOptions().end());
  // kRequired lets the option take its value from the next argument, whatever that looks like:
  // "--compare --help" yields the value "--help" and no help answer.
  table.push_back(
      {.Long = "--compare", .Value = core::OptionValue::kRequired, .Usage = "--compare"});
  return table;
}

// One command line and the request expected from it. An answer and an error can stand together
// only when an argument was unreadable; a mere conflict is dropped once -h or -V is present.
struct RequestCase {
  std::vector<const char*> arguments;
  const char* answer;  // the Long name of the answer, or ""
  const char* action;  // the Long name of the action, or ""
  const char* value;
  // Stays true even when the combination is refused, as in "--undo -R".
  bool readOnly;
  const char* error;  // the usage error, or ""
  // Tells the two kinds of error apart: true when an argument could not be read at all, false when
  // readable arguments conflict.
  bool unreadable;
};

// An action with a bad value is not recorded, so "--undo=0" leaves the action empty, while a
// conflict keeps the first action and its value. 0 and 100001 sit just outside the accepted range,
// and 100000 is its upper end. The escape byte in "--undo=\x1b[2J" must come back as the visible
// text \x1B, so that an error message cannot send control codes to the terminal.
const RequestCase kRequestCases[] = {
    {{}, "", "", "", false, "", false},
    {{"-R"}, "", "", "", true, "", false},
    {{"--read-only"}, "", "", "", true, "", false},
    {{"-R", "--history"}, "", "--history", "", true, "", false},
    {{"--descriptions", "--read-only"}, "", "--descriptions", "", true, "", false},
    {{"--undo=100000"}, "", "--undo", "100000", false, "", false},
    // -R comes before or after an action that writes.
    {{"--undo", "-R"},
     "",
     "--undo",
     "",
     true,
     "-R writes nothing, so it cannot go with --undo",
     false},
    {{"--undo=1", "--read-only"},
     "",
     "--undo",
     "1",
     true,
     "--read-only writes nothing, so it cannot go with --undo=1",
     false},
    {{"-R", "--undo=3"},
     "",
     "--undo",
     "3",
     true,
     "-R writes nothing, so it cannot go with --undo=3",
     false},
    // One action at a time; the first one is kept.
    {{"--history", "--undo"},
     "",
     "--history",
     "",
     false,
     "--history and --undo cannot go together: give one of them",
     false},
    {{"--undo", "--descriptions"},
     "",
     "--undo",
     "",
     false,
     "--undo and --descriptions cannot go together: give one of them",
     false},
    {{"--undo=1", "--undo=2"},
     "",
     "--undo",
     "1",
     false,
     "--undo=1 and --undo=2 are the same option: give it once",
     false},
    {{"-R", "-R"}, "", "", "", true, "-R is given twice: give it once", false},
    {{"-R", "--read-only"},
     "",
     "",
     "",
     true,
     "-R and --read-only are the same option: give it once",
     false},
    // -h and -V win over every conflict; the first of them answers.
    {{"--undo", "--version"}, "--version", "--undo", "", false, "", false},
    {{"--history", "--undo", "-R", "--undo", "-h"}, "--help", "--history", "", true, "", false},
    {{"--version", "--help"}, "--version", "", "", false, "", false},
    {{"-h", "-h"}, "--help", "", "", false, "", false},
    // An argument that cannot be read is reported even beside -h; the first one is named.
    {{"--help", "somefile"},
     "--help",
     "",
     "",
     false,
     "unexpected argument 'somefile'; run it without arguments in the folder that holds ACE.DAT",
     true},
    {{"-h", "-x", "--undo=0"},
     "--help",
     "",
     "",
     false,
     "unexpected argument '-x'; run it without arguments in the folder that holds ACE.DAT",
     true},
    {{"--undo=0"},
     "",
     "",
     "",
     false,
     "--undo does not take '0': N is a whole number from 1 to 100000",
     true},
    {{"--undo=100001"},
     "",
     "",
     "",
     false,
     "--undo does not take '100001': N is a whole number from 1 to 100000",
     true},
    {{"--undo="},
     "",
     "",
     "",
     false,
     "--undo does not take '': N is a whole number from 1 to 100000",
     true},
    {{"--undo=\x1b[2J"},
     "",
     "",
     "",
     false,
     "--undo does not take '\\x1B[2J': N is a whole number from 1 to 100000",
     true},
    {{"--history=1"},
     "",
     "",
     "",
     false,
     "unexpected argument '--history=1'; run it without arguments in the folder that holds "
     "ACE.DAT",
     true},
    // A value that an option needs follows it or comes after "=".
    {{"--compare", "OTHER.DAT"}, "", "--compare", "OTHER.DAT", false, "", false},
    {{"--compare=x", "-R"}, "", "--compare", "x", true, "", false},
    {{"--compare", "--help"}, "", "--compare", "--help", false, "", false},
    {{"-R", "--compare"}, "", "", "", true, "--compare needs a file name after it", true},
    {{"--undo", "--compare", "x"},
     "",
     "--undo",
     "",
     false,
     "--undo and --compare cannot go together: give one of them",
     false},
};

TEST(ArgumentsTest, EveryArgumentIsReadBeforeTheRequestIsDecided) {
  const std::vector<core::OptionRow> table = TableWithValueOption();
  const core::ProgramFacts facts = ace::Facts("0");
  for (const RequestCase& c : kRequestCases) {
    // The first element stands for the program name, which is not read as an argument.
    std::vector<const char*> argv = {"kvq-ace"};
    std::string line;
    for (const char* argument : c.arguments) {
      argv.push_back(argument);
      line += std::string(" ") + argument;
    }
    SCOPED_TRACE(line);
    const core::ParsedRequest request =
        core::ReadRequest(table, static_cast<int>(argv.size()), argv.data(), facts);
    // An unset answer or action is compared as "", the table's mark for none.
    EXPECT_EQ(request.Answer ? request.Answer->Long : "", c.answer);
    EXPECT_EQ(request.Action ? request.Action->Long : "", c.action);
    EXPECT_EQ(request.Value, c.value);
    EXPECT_EQ(request.ReadOnly, c.readOnly);
    EXPECT_EQ(request.Error, c.error);
    EXPECT_EQ(request.Unreadable, c.unreadable);
  }
}

class AnswerArgumentsTest : public testing_support::TempDirTest {};

struct Answered {
  // Empty when the command line asks for nothing but the editor; otherwise the exit status.
  std::optional<int> status;
  std::string out, err;
  core::RunOptions options;
};

// Takes the list by value because the program name is inserted in front. Both captures are ended
// before returning, so each call sees only its own output.
Answered Answer(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "kvq-ace");
  Answered answered;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  answered.status = core::AnswerArguments(static_cast<int>(arguments.size()), arguments.data(),
                                          ace::Facts("1.2.3"), answered.options);
  answered.out = testing::internal::GetCapturedStdout();
  answered.err = testing::internal::GetCapturedStderr();
  return answered;
}

// After an edit in the editor, no refused command line takes the change back or touches the
// journal; --undo alone does.
TEST_F(AnswerArgumentsTest, ARefusedCommandLineTouchesNothing) {
  testing_support::WriteFile("KVQ_ACE.DAT", "1,First\r\nEND\r\n");
  // 25 records of 93 bytes take 2325 bytes, so 2400 cover every pilot.
  Bytes original(2400, 0x11);
  testing_support::WriteBytes("ACE.DAT", original);
  // The first Enter loads the marked pilot, the second opens the byte at the cursor, and 42 with
  // Enter replaces its 0x11.
  testing_support::Keys("\r\r42\r");
  platform::script::RunScripted(ace::Start);
  const Bytes edited = ReadBytes("ACE.DAT");
  ASSERT_NE(edited, original);
  const std::string journal = platform::FindJournalFolder().path + "/" +
                              platform::JournalFileName(platform::DataFilePath("ACE.DAT"));
  const Bytes journalBefore = ReadBytes(journal);
  // With an empty journal, the later comparisons would hold without proving anything.
  ASSERT_FALSE(journalBefore.empty());

  // Each line holds --undo in some form, so accepting it by mistake could change ACE.DAT. Each
  // also needs at least two arguments, because the trace below reads arguments[1].
  const std::vector<std::vector<const char*>> refused = {
      {"--undo", "-R"},
      {"--undo=1", "--read-only"},
      {"-R", "--undo"},
      {"--history", "--undo"},
      {"--undo", "--history"},
      {"--undo=1", "--undo=2"},
      {"--undo", "--undo"},
      {"--undo", "x"},
      {"--descriptions", "--undo"},
  };
  for (const std::vector<const char*>& arguments : refused) {
    SCOPED_TRACE(arguments[0] + std::string(" ") + arguments[1]);
    const Answered answered = Answer(arguments);
    // Conflicts and unreadable arguments such as "x" end alike: status 2, nothing on stdout, and
    // the usage after the error on stderr.
    EXPECT_EQ(answered.status, 2);
    EXPECT_EQ(answered.out, "");
    EXPECT_NE(answered.err.find("\nusage: kvq-ace [-R | --history | --undo[=N] | "
                                "--descriptions[=all] |\n       --compare OTHER | "
                                "--export[=all] | --import FILE [-R] | -h | -V]\n"),
              std::string::npos)
        << answered.err;
    // Checked after every line, so a failure points at the command line that caused it.
    EXPECT_EQ(ReadBytes("ACE.DAT"), edited);
    EXPECT_EQ(ReadBytes(journal), journalBefore);
  }
  // -V beside --undo only prints the version.
  const Answered version = Answer({"--undo", "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "kvq-ace 1.2.3\n");
  EXPECT_EQ(ReadBytes("ACE.DAT"), edited);
  EXPECT_EQ(ReadBytes(journal), journalBefore);

  // Must come last, since it takes back the edit the checks above depend on. Getting the original
  // bytes back also shows that the journal entry was still usable after all the refusals.
  const Answered undone = Answer({"--undo"});
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_EQ(ReadBytes("ACE.DAT"), original);
}

TEST_F(AnswerArgumentsTest, ReadOnlyIsHandedToTheEditor) {
  const Answered alone = Answer({"--read-only"});
  // No status means that the program goes on to the editor, with ReadOnly as its only trace of the
  // option.
  EXPECT_FALSE(alone.status.has_value());
  EXPECT_TRUE(alone.options.ReadOnly);
  EXPECT_EQ(alone.err, "");
  const Answered none = Answer({});
  EXPECT_FALSE(none.status.has_value());
  EXPECT_FALSE(none.options.ReadOnly);
}

}  // namespace
