// Whole runs of the zeb program through the end-of-run questions and the
// function keys in the stages that matter to them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/closing_trace.h"
#include "support/run_zeb.h"

namespace zeb {
namespace {

using testing::ParseScreenDump;
using testing::Snapshot;
using testing::ZebRun;

using testing::WorkDisk;

// Each call makes its own disk, which lives until the program has ended and goes out of scope on
// return, so tests look only at what the returned ZebRun holds.
ZebRun RunJob(const std::string& keys) {
  const WorkDisk disk;
  return testing::RunHeadlessZeb(keys, {"--drive-a=" + disk.Path(), "--label-a=WORK"});
}

// getline drops the line ends and yields no extra empty line for a final newline, so back() is the
// last line written. An empty trace gives an empty vector, so callers check for that before they
// call back().
std::vector<std::string> TraceLines(const ZebRun& run) {
  std::vector<std::string> lines;
  std::stringstream text(run.trace);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// Stock 3 in. (End), drive A:, Only Files (four Downs); the title cleared
// and typed anew, confirmed, the library code ABC123; one label, not for
// the master disk; any key at the printer-ready screen. Then the questions.
const std::string kToTitle = "<End><Enter><Enter><Down><Down><Down><Down><Enter>";
// Built at start-up from kToTitle, so it must stay below it: constants of one file are initialised
// in the order they are written.
const std::string kToEndOfRun = kToTitle + "<A-C>NEW TITLE<Enter><Enter>yABC123<Enter>" + "1<Enter>n" + "x";
// Nine characters padded with nine blanks to the 18 of the title field; the two blanks and the
// asterisk of the marker come right after.
const std::string kNewTitle = "NEW TITLE         ";

// Both questions are 52 characters with their last blank. Drawn from column 15 they end at column
// 66, which puts the answer field at column 67, where the tests expect the cursor.
const std::string kFirstQuestion = "Would you like to print more Labels for this disk ? ";
const std::string kSecondQuestion = "Would you like to print Labels for a different disk ";
const std::string kCountQuestion = "How many labels do you want to print? (1-99)";
const std::string kDriveMenuTitle = "    Desired  Drive     ";

// The first snapshot of each journey below is taken at the first question.
void ExpectTheQuestions(const std::vector<Snapshot>& shots) {
  // A fatal assertion in a helper leaves only the helper, so tests call this inside
  // ASSERT_NO_FATAL_FAILURE to stop before they index an empty list.
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots[0].Text(15, 15, 52), kFirstQuestion);
}

TEST(EndOfRunJourneys, YToMoreLabelsKeepsTitleAndCodeAndAsksTheCountAgain) {
  const ZebRun run = RunJob(kToEndOfRun + "<dump>y<dump>2<Enter>n" + "x" + "<dump>");
  const auto shots = ParseScreenDump(run.dump);
  ASSERT_NO_FATAL_FAILURE(ExpectTheQuestions(shots));
  // Status 3 is the normal end here: the keys run out while the program still waits at a question.
  EXPECT_EQ(run.status, 3) << run.err;
  ASSERT_GE(shots.size(), 3u);
  EXPECT_EQ(shots[0].Text(15, 67, 1), "N");
  EXPECT_EQ(shots[0].cursor_row, 15);
  EXPECT_EQ(shots[0].cursor_col, 67);
  EXPECT_TRUE(shots[0].cursor_shown);
  EXPECT_EQ(shots[1].Text(10, 17, static_cast<int>(kCountQuestion.size())), kCountQuestion);
  EXPECT_EQ(shots[2].Text(15, 15, 52), kFirstQuestion) << "the second run ended too";
  // The second run printed twice what the first did for its one label,
  // with the title and code typed for the first, and one marker to each title.
  const size_t second_start = run.printed.rfind("\x1B\x47");
  // Starting one byte earlier keeps the search from finding the second run's mark again. Without
  // any mark both searches give npos, so the one assertion below covers both.
  const size_t first_start = run.printed.rfind("\x1B\x47", second_start - 1);
  ASSERT_NE(first_start, std::string::npos);
  const auto count = [&](const std::string& part, const std::string& text) {
    size_t n = 0;
    for (size_t at = part.find(text); at != std::string::npos; at = part.find(text, at + 1)) ++n;
    return n;
  };
  const std::string first = run.printed.substr(first_start, second_start - first_start);
  const std::string second = run.printed.substr(second_start);
  // At least one match is required first, since with none in either run the doubled count would
  // hold as 0 == 2 * 0.
  EXPECT_GE(count(first, kNewTitle + "  *"), 1u);
  EXPECT_EQ(count(second, kNewTitle + "  *"), 2 * count(first, kNewTitle + "  *"));
  EXPECT_GE(count(first, "ABC123"), 1u);
  EXPECT_EQ(count(second, "ABC123"), 2 * count(first, "ABC123"));
  // A title kept from the first run must not carry its old marker along and gain another.
  EXPECT_EQ(second.find(kNewTitle + "  *  *"), std::string::npos);
}

TEST(EndOfRunJourneys, YToAnotherDiskGoesToTheDriveMenuWithF1Off) {
  const ZebRun run = RunJob(kToEndOfRun + "<dump>ny<F1><dump>");
  const auto shots = ParseScreenDump(run.dump);
  ASSERT_NO_FATAL_FAILURE(ExpectTheQuestions(shots));
  EXPECT_EQ(run.status, 3) << run.err;
  ASSERT_GE(shots.size(), 2u);
  EXPECT_EQ(shots[1].Text(7, 33, 23), kDriveMenuTitle);
  EXPECT_NE(shots[1].Text(23, 31, 17), "   Press a key   ") << "no help page: F1 is off";
}

TEST(EndOfRunJourneys, NAndNRunTheWholeClosingSequence) {
  // The z answers the closing screen, so the program ends by itself with status 0 and not for want
  // of keys.
  const ZebRun run = RunJob(kToEndOfRun + "<dump>nn<dump>z");
  const auto shots = ParseScreenDump(run.dump);
  ASSERT_NO_FATAL_FAILURE(ExpectTheQuestions(shots));
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_GE(shots.size(), 2u);
  EXPECT_EQ(shots[1].Text(23, 27, 28), " PRESS any key to go to DOS ");
  std::vector<std::string> trace = TraceLines(run);
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), "exit 0");
  // The expected closing trace has no exit line, so it is taken off before the two are compared.
  trace.pop_back();
  std::vector<std::string> expected = testing::ExpectedClosingTrace(false, testing::Scheme::kCga);
  ASSERT_GE(trace.size(), expected.size());
  // Only the tail as long as the expected trace is kept, as earlier stages write to the trace too.
  // The size check above keeps the iterator from going before the beginning.
  trace.erase(trace.begin(), trace.end() - static_cast<long>(expected.size()));
  testing::CheckFlicker(trace, testing::Scheme::kCga);
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(run.printed.substr(run.printed.size() - 2), "\x1B@") << "the printer reset last";
}

TEST(EndOfRunJourneys, UpLeftAndEsc) {
  struct Case {
    const char* name;
    std::string keys;
    bool drive_menu;    // else the count question
    int snapshot_row;   // the cursor in the snapshot taken on the way
  };
  // The last y tells the two questions apart: at the first it leads to the label count, at the
  // second to the drive menu. So "n<Up><dump>y" reaches the count only if Up really went back.
  const Case cases[] = {
      {"Up at the first question asks it again", "<Up><dump>y", false, 15},
      {"Left at the first question asks it again", "<Left><dump>y", false, 15},
      {"Up at the second goes back to the first", "n<Up><dump>y", false, 15},
      {"Left at the second goes back to the first", "n<Left><dump>y", false, 15},
      {"Esc at the first: the drive menu", "<dump><Esc>", true, 15},
      {"Esc at the second: the drive menu", "n<dump><Esc>", true, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ZebRun run = RunJob(kToEndOfRun + c.keys + "<dump>");
    const auto shots = ParseScreenDump(run.dump);
    ASSERT_NO_FATAL_FAILURE(ExpectTheQuestions(shots));
    EXPECT_EQ(run.status, 3) << run.err;
    ASSERT_GE(shots.size(), 2u);
    EXPECT_EQ(shots[0].cursor_row, c.snapshot_row);
    EXPECT_EQ(shots[0].cursor_col, 67);
    // Holds for Up and Left as well, where the cursor is back on row 15 but the text on row 17
    // must remain.
    if (c.keys.rfind("n", 0) == 0) {
      EXPECT_EQ(shots[0].Text(17, 15, 52), kSecondQuestion) << "the second question stays on the screen";
    }
    if (c.drive_menu) {
      EXPECT_EQ(shots[1].Text(7, 33, 23), kDriveMenuTitle);
    } else {
      EXPECT_EQ(shots[1].Text(10, 17, static_cast<int>(kCountQuestion.size())), kCountQuestion);
    }
  }
}

TEST(EndOfRunJourneys, F5AtAQuestionLeavesTheCursorInTheAnswerField) {
  // The n moves on to the second question before F5, so the message on row 24 is written while the
  // cursor belongs on row 17.
  const ZebRun run = RunJob(kToEndOfRun + "n<F5><dump>y<dump>");
  const auto shots = ParseScreenDump(run.dump);
  ASSERT_GE(shots.size(), 2u);
  EXPECT_EQ(shots[0].Text(17, 15, 52), kSecondQuestion);
  EXPECT_EQ(shots[0].Text(24, 10, 9), "Sound On ");
  EXPECT_EQ(shots[0].Attribute(24, 10), 0x17);
  EXPECT_EQ(shots[0].cursor_row, 17);
  EXPECT_EQ(shots[0].cursor_col, 67);
  EXPECT_TRUE(shots[0].cursor_shown);
  EXPECT_EQ(shots[1].Text(7, 33, 23), kDriveMenuTitle) << "the Y typed after F5 answered the question";
}

TEST(FunctionKeyJourneys, F10InTheMiddleOfTheTitleEntryRunsTheWholeClosingSequence) {
  for (const bool sound : {false, true}) {
    SCOPED_TRACE(sound ? "sound on" : "sound off");
    // The title is left half typed, without Enter. F5 in the middle of it switches the sound on
    // for the second pass, and the expected closing trace differs accordingly.
    const ZebRun run = RunJob(kToTitle + "<dump>NEW" + (sound ? "<F5>" : "") + "<F10><dump>z");
    const auto shots = ParseScreenDump(run.dump);
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(shots[0].Text(4, 24, 38), " What TITLE do you want on the Label? ");
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_GE(shots.size(), 2u);
    EXPECT_EQ(shots[1].Text(23, 27, 28), " PRESS any key to go to DOS ");
    EXPECT_EQ(shots[1].Text(19, 12, 6), "ver.9C");
    std::vector<std::string> trace = TraceLines(run);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "exit 0");
    trace.pop_back();
    const std::vector<std::string> expected = testing::ExpectedClosingTrace(sound, testing::Scheme::kCga);
    ASSERT_GE(trace.size(), expected.size());
    trace.erase(trace.begin(), trace.end() - static_cast<long>(expected.size()));
    testing::CheckFlicker(trace, testing::Scheme::kCga);
    EXPECT_EQ(trace, expected);
    // In a run that prints, these two bytes open the output of each print run, so their absence
    // shows that none was started.
    EXPECT_EQ(run.printed.find("\x1B\x47"), std::string::npos) << "nothing printed";
  }
}

TEST(FunctionKeyJourneys, F7SortsOnlyUntilTheFirstScan) {
  // The first F7 comes before any scan and leaves Sort Off on the screen. The next keys choose
  // stock and drive, which scans the disk, and the second F7 must leave that text as it is.
  const ZebRun run = RunJob("<F7><dump><End><Enter><Enter><F7><dump>");
  const auto shots = ParseScreenDump(run.dump);
  ASSERT_GE(shots.size(), 2u);
  // Seeing the content menu proves that the second F7 was pressed after the scan.
  EXPECT_EQ(shots[1].Text(6, 45, 25), "  Type of Label Desired  ");
  EXPECT_EQ(shots[0].Text(23, 65, 8), "Sort Off");
  EXPECT_EQ(shots[1].Text(23, 65, 8), "Sort Off") << "F7 after the scan changes nothing";
}

}  // namespace
}  // namespace zeb
