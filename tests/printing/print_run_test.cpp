/*
 * Plays the closing stages of a print job on a test machine: the label count questions, the
 * printer-ready prompt, the run of labels and the key poll between them. Each test builds a Job,
 * whose key script answers the prompts, calls one stage, and then reads back the shared
 * ProgramState, the screen cells, the printer bytes and the trace lines. The stages are not
 * chained here, so a test sets by hand what an earlier one would have left, such as LabelCount and
 * the marked title before PrintRun.
 */
#include "printing/print_run.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "printing/between_labels.h"
#include "printing/label_recipes.h"
#include "printing/printer_output.h"
#include "state/event_pump.h"
#include "support/printed_labels.h"
#include "support/run_zeb.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::ParseScreenDump;
using testing::TestMachine;
using testing::TitleMarkers;
using testing::TraceLines;

const std::string kTitle = "WORK              ";  // 18 characters

// A job as the notes stage leaves it: stock 4, only files, the title
// unmarked, the field colours of the editors in force.
struct Job {
  explicit Job(const std::string& keys, int stock = 4) : m(keys), s(m.StartedState()) {
    s.LabelStock = stock;
    s.ContentKind = 5;
    // One raw byte, the line count that follows ESC C. Lines are 1/8 inch there, so 24 gives the 3
    // inches of stock 4, 23 the 2 7/8 inches of stock 3 and 16 the 2 inches of stocks 1 and 2.
    s.PageLength = std::string(1, stock == 3 ? 23 : stock == 4 ? 24 : 16);
    SelectLayout(s);
    s.DriveLetter = "A";
    s.Title = kTitle;
    s.TitleSaved = "old title";
    s.LibraryCode = "      ";
    s.ScreenFg = 7;
    s.ScreenBg = 1;
    // Key 1 starts bound and enabled, so that finding it disabled after a stopped run proves that
    // PrintRun did it.
    BindKey(s, 1, [](ProgramState&) {});
    EnableKey(s, 1, true);
  }
  int Count(const std::string& what) const {
    const auto lines = TraceLines(m);
    return static_cast<int>(std::count(lines.begin(), lines.end(), what));
  }
  // Must stay declared before s: members are initialised in this order, and s refers to state
  // owned by m.
  TestMachine m;
  ProgramState& s;
};

TEST(CountStage, CountAndMasterMarkTheTitle) {
  struct Case {
    const char* keys;
    double count;
    const char* marker;
  };
  // Two digits fill the count field and end it without Enter, so in "12n" the n already answers
  // the master question.
  const Case cases[] = {
      {"3<Enter>y", 3, "  M"},
      {"1<Enter>Y", 1, "  M"},
      {"12n", 12, "  *"},
      {"99<Enter>", 99, "  *"},  // Enter keeps the "N"
  };
  for (const Case& c : cases) {
    Job j(c.keys);
    CountStage(j.s);
    EXPECT_EQ(j.s.StageResult, 0) << c.keys;
    EXPECT_EQ(j.s.LabelCount, c.count) << c.keys;
    EXPECT_EQ(j.s.LabelsPrinted, 0) << c.keys;
    EXPECT_EQ(j.s.TitleSaved, kTitle) << c.keys;
    EXPECT_EQ(j.s.Title, kTitle + c.marker) << c.keys;
  }
}

TEST(CountStage, TheScreenOfTheQuestions) {
  Job j("3<Enter>y");
  j.s.SummaryLine = "Files: 23 lines";
  // Fills each cell with an x on attribute 0x30, so a wiped cell differs from an untouched one:
  // columns 12 to 70 become blank while column 11 keeps its x.
  j.m.console.Cells().fill(0x3000 | 'x');
  CountStage(j.s);
  const TestMachine& m = j.m;
  EXPECT_EQ(m.Text(4, 12, 59), std::string(59, ' '));
  EXPECT_EQ(m.Text(4, 11, 1), "x");
  EXPECT_EQ(m.Text(19, 12, 59), std::string(59, ' '));
  EXPECT_EQ(m.Text(8, 17, 15), "Files: 23 lines");
  EXPECT_EQ(m.Text(10, 17, 44), "How many labels do you want to print? (1-99)");
  EXPECT_EQ(m.Text(10, 61, 3), " 3 ");
  EXPECT_EQ(m.AttributeAt(10, 62), 0x34);
  EXPECT_EQ(m.Text(12, 17, 48), "Is one label for the original Master Disk? (Y/N)");
  EXPECT_EQ(m.Text(12, 67, 1), "Y");
  EXPECT_EQ(m.AttributeAt(12, 67), 0x34);
  EXPECT_EQ(j.s.ScreenFg, 0);
  EXPECT_EQ(j.s.ScreenBg, 3);
}

TEST(CountStage, RefusedCountsAndStepsBackAskTheCountAgain) {
  struct Case {
    const char* keys;
    double count;
    int clicks;  // one per question asked
  };
  // Clicks count the questions: the first case asks for 0, -5 and 4 and then for the master, which
  // makes 4. In the last case Left returns from the master question and Right goes on with the 3
  // still in the field.
  const Case cases[] = {
      // 0 and -5 are refused without a message.
      {"0<Enter>-5<A-C>4<Enter>n", 4, 4},
      // A step back at the count question asks it again.
      {"<Up>2<Enter>n", 2, 3},
      // A step back at the master question asks the count again, not the master.
      {"3<Enter><Up>5n", 5, 4},
      {"3<Enter><Left><Right>n", 3, 4},
  };
  for (const Case& c : cases) {
    Job j(c.keys);
    j.s.SoundOn = 1;
    CountStage(j.s);
    EXPECT_EQ(j.s.StageResult, 0) << c.keys;
    EXPECT_EQ(j.s.LabelCount, c.count) << c.keys;
    EXPECT_EQ(j.s.Title, kTitle + "  *") << c.keys;
    EXPECT_EQ(j.Count("tone 2500 0.5"), c.clicks) << c.keys;
    EXPECT_EQ(j.m.keyboard.KeysLeft(), 0u) << c.keys;
  }
}

// The title is marked only once both questions are answered, so Esc at either one, or after
// stepping back, leaves Title and TitleSaved alone.
TEST(CountStage, EscLeavesTheTitleUnmarked) {
  for (const char* keys : {"<Esc>", "3<Enter><Esc>", "3<Enter><Up><Esc>"}) {
    Job j(keys);
    CountStage(j.s);
    EXPECT_EQ(j.s.StageResult, 2) << keys;
    EXPECT_EQ(j.s.Title, kTitle) << keys;
    EXPECT_EQ(j.s.TitleSaved, "old title") << keys;
  }
}

TEST(CountStage, AMarkedTitleGetsOneMarkerOnly) {
  Job j("2<Enter>y");
  j.s.Title = kTitle + "  *";
  CountStage(j.s);
  EXPECT_EQ(j.s.Title, kTitle + "  M");
  EXPECT_EQ(j.s.TitleSaved, kTitle);
}

std::string Nudge(char page_length) {
  // ESC @ resets the printer, so spacing and page length have to follow it, and ESC 0 comes before
  // ESC C because the page length is counted in lines of the current spacing. The 3 is written
  // \x33 because "\x1B3" would be read as a single longer escape.
  return std::string("\x1B\x33\x02\r\n\x1B\x40\x1B\x30\x1B\x43") + page_length +
         "\x1B\x33\x02\r\n\x1B\x33\x08";
}

TEST(PrinterReady, F8NudgesWhileThePromptWaitsAndAnyKeyGoesOn) {
  Job j("<dump><F8><F8><F8>x");
  j.s.SoundOn = 1;
  j.s.ScreenFg = 0;
  j.s.ScreenBg = 3;
  PrinterReadyStage(j.s);
  EXPECT_EQ(j.s.StageResult, 0);
  const std::string body = "\x1B\x33\x12\x1B\x53\x31";
  EXPECT_EQ(j.m.printer.bytes, "\x1B\x4F" + Nudge(24) + Nudge(24) + Nudge(24) + body);
  EXPECT_FALSE(j.s.KeyTraps[8].enabled);
  EXPECT_EQ(j.s.KeyTraps[8].handler, &NudgeLabels);
  // The rising sweep: 50, 70, ... 510 Hz.
  const auto lines = TraceLines(j.m);
  std::vector<std::string> tones;
  for (const std::string& line : lines)
    if (line.rfind("tone ", 0) == 0) tones.push_back(line);
  // From 50 to 510 in steps of 20 makes 460 / 20 + 1 = 24 tones.
  ASSERT_EQ(tones.size(), 24u);
  EXPECT_EQ(tones.front(), "tone 50 0.125");
  EXPECT_EQ(tones.back(), "tone 510 0.125");
  // The prompt as it was shown, and the rows blank afterwards.
  std::string dump = j.m.dumps.at(0);
  dump.replace(0, dump.find(" cursor"), "=== screen 1");  // the machine numbers its dumps 0
  const auto shots = ParseScreenDump(dump);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].Text(15, 25, 30), "  If the labels are lined up  ");
  EXPECT_EQ(shots[0].Text(16, 25, 30), "     and the printer is ON    ");
  EXPECT_EQ(shots[0].Text(17, 25, 30), "    Hit ANY KEY to continue   ");
  // 0xCE is the blink bit plus foreground 14 on background 4; the blanked rows below return to
  // 0x30, which is the ScreenFg 0 on ScreenBg 3 set above.
  EXPECT_EQ(shots[0].Attribute(17, 25), 0xCE);
  EXPECT_FALSE(shots[0].cursor_shown);
  for (int row = 15; row <= 17; ++row) {
    EXPECT_EQ(j.m.Text(row, 25, 30), std::string(30, ' '));
    EXPECT_EQ(j.m.AttributeAt(row, 25), 0x30);
  }
}

TEST(PrinterReady, EscGoesBackWithoutTheBodyMode) {
  Job j("<F8><Esc>");
  j.s.PrinterModel = 2;
  // Only the fine spacing is replaced, so the body command is still ESC 3 18 and its absence below
  // shows that Esc left before it was sent.
  j.s.PrinterCmd[CmdFineSpacing] = "\x1B\x33\x07";
  PrinterReadyStage(j.s);
  EXPECT_EQ(j.s.StageResult, 2);
  EXPECT_FALSE(j.s.KeyTraps[8].enabled);
  EXPECT_EQ(j.m.printer.bytes.substr(0, 2), "\x1B\x4F");
  EXPECT_EQ(j.m.printer.bytes.find("\x1B\x33\x12"), std::string::npos);
  EXPECT_EQ(j.Count("tone 50 0.125"), 0);
}

TEST(PrintRun, DoubleStrikeFirstThenMasterThenStars) {
  for (const int stock : {1, 2, 3, 4}) {
    Job j("", stock);
    j.s.LabelCount = 3;
    // The M belongs to the first label alone: PrintRun turns the marker into a star after printing
    // it, and the star is what stays in Title.
    j.s.Title = kTitle + "  M";
    EXPECT_TRUE(PrintRun(j.s)) << "stock " << stock;
    EXPECT_EQ(j.m.printer.bytes.substr(0, 2), "\x1B\x47");
    EXPECT_EQ(TitleMarkers(j.m.printer.bytes, kTitle), (std::vector<std::string>{"M", "*", "*"}))
        << "stock " << stock;
    EXPECT_EQ(j.s.LabelsPrinted, 3);
    EXPECT_EQ(j.s.Title, kTitle + "  *");
  }
}

TEST(PrintRun, EscBetweenLabelsStopsAfterTheLabelInHand) {
  struct Case {
    const char* keys;
    size_t labels;
  };
  // The keyboard is polled once after each label, and <busy n> lets n polls find nothing. With
  // <busy 1> the poll after label 1 is empty and the one after label 2 takes Esc, so two labels
  // come out.
  const Case cases[] = {
      {"<busy 1><Esc>", 2},
      {"<busy 0><Esc>", 1},
      {"<busy 0>x<busy 0><Esc>", 2},  // one key per label: x is used up first
      {"<busy 4><Esc>", 5},           // Esc after the last label still stops
  };
  for (const Case& c : cases) {
    Job j(c.keys);
    j.s.SoundOn = 1;
    j.s.LabelCount = 5;
    j.s.Title = kTitle + "  *";
    EXPECT_FALSE(PrintRun(j.s)) << c.keys;
    EXPECT_EQ(TitleMarkers(j.m.printer.bytes, kTitle).size(), c.labels) << c.keys;
    EXPECT_EQ(j.m.Text(18, 26, 31), " Printing Operation Terminated ") << c.keys;
    EXPECT_EQ(j.m.AttributeAt(18, 26), 0x4E);
    EXPECT_FALSE(j.s.KeyTraps[1].enabled);
    EXPECT_EQ(j.Count("play L32DADADADA"), 1) << c.keys;
    EXPECT_EQ(j.Count("wait 2"), 1) << c.keys;
  }
}

TEST(PrintRun, NoKeyPrintsThemAll) {
  Job j("<busy 9><Esc>");
  j.s.LabelCount = 4;
  j.s.Title = kTitle + "  *";
  EXPECT_TRUE(PrintRun(j.s));
  EXPECT_EQ(TitleMarkers(j.m.printer.bytes, kTitle).size(), 4u);
}

TEST(PrintRun, AFailingPrinterStillCountsEveryLabel) {
  Job j("");
  // LabelsPrinted counts labels attempted, not labels on paper. With no byte accepted the run
  // still returns true and moves the marker on; only LastError tells of the failure.
  j.m.printer.status = kPrinterIoError;
  j.s.LabelCount = 3;
  j.s.Title = kTitle + "  M";
  EXPECT_TRUE(PrintRun(j.s));
  EXPECT_EQ(j.s.LabelsPrinted, 3);
  EXPECT_EQ(j.s.LastError, 57);
  EXPECT_EQ(j.m.printer.bytes, "");
  EXPECT_EQ(j.s.Title, kTitle + "  *");
}

TEST(BetweenLabels, OnlyEscStopsAndTheChirpFollowsTheSound) {
  for (const int sound : {0, 1}) {
    Job j("<busy 0>a<busy 0><Esc>");
    j.s.SoundOn = sound;
    EXPECT_TRUE(BetweenLabelsPoll(j.s));
    EXPECT_FALSE(BetweenLabelsPoll(j.s));
    EXPECT_EQ(j.Count("play L32DADADADA"), sound);
    // The count covers both polls, so a single wait shows that the poll which took the a did not
    // pause; the pause comes with sound off too.
    EXPECT_EQ(j.Count("wait 2"), 1);
  }
}

}  // namespace
}  // namespace zeb
