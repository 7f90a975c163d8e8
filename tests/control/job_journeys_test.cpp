// Whole label jobs run by the zeb program, headless: key scripts, screen
// snapshots and the bytes the printer received.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/console/headless/key_script.h"
#include "support/printed_labels.h"
#include "support/run_zeb.h"
#include "support/tmux_zeb.h"

namespace zeb {
namespace {

using testing::ParseScreenDump;
using testing::RunHeadlessZeb;
using testing::TitleMarkers;
using testing::TmuxKeyName;
using testing::TmuxZeb;
using testing::ZebRun;

using testing::WorkDisk;

ZebRun RunJob(const std::string& keys, std::vector<std::string> args = {}) {
  const WorkDisk disk;
  args.push_back("--drive-a=" + disk.Path());
  args.push_back("--label-a=WORK");
  return RunHeadlessZeb(keys, args);
}

const std::string kTitle = "WORK              ";  // the 18-character title

std::vector<std::string> LabelMarkers(const std::string& printed) { return TitleMarkers(printed, kTitle); }

// Stock 4 (End), drive A:, kind 5 Only Files (four Downs); title kept,
// confirmed, no library reference.
const std::string kToTitle = "<End><Enter><Enter><Down><Down><Down><Down><Enter>";
const std::string kTitleDone = "<Enter><Enter>n";

TEST(Journeys, AWholeJobOfThreeLabelsForTheMasterDisk) {
  const ZebRun run = RunJob(kToTitle + kTitleDone + "3<Enter>y" + "x" + "<dump>");
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(LabelMarkers(run.printed), (std::vector<std::string>{"M", "*", "*"}));
  // The printer-ready stage's bytes come right before the run: no perforation
  // skip, then the body mode, then double-strike.
  const size_t run_start = run.printed.rfind("\x1B\x47");
  ASSERT_NE(run_start, std::string::npos);
  EXPECT_EQ(run.printed.substr(run_start - 8, 8), "\x1B\x4F\x1B\x33\x12\x1B\x53\x31");
  EXPECT_EQ(run.printed.substr(0, 2), "\x1B\x4F");  // the wake-up
  const auto shots = ParseScreenDump(run.dump);
  ASSERT_GE(shots.size(), 1u);
}

TEST(Journeys, EscStepsBackOneStage) {
  struct Case {
    const char* what;
    std::string keys;
    int row, col;
    const char* shows;
  };
  const Case cases[] = {
      {"Esc in the drive menu: the stock menu", "<End><Enter><Esc>", 7, 15, "   Desired  Label   "},
      {"Esc in the kind menu: the drive menu", "<End><Enter><Enter><Esc>", 7, 33, "    Desired  Drive     "},
      {"Esc in the title: the kind menu", kToTitle + "<Esc>", 6, 45, "  Type of Label Desired  "},
      {"Esc in the notes: the title", "<End><Enter><Enter><Down><Down><Down><Enter>" + kTitleDone + "<Esc>",
       4, 24, " What TITLE do you want on the Label? "},
      {"Esc at the count of a kind with notes: the notes",
       "<End><Enter><Enter><Down><Down><Down><Enter>" + kTitleDone + "<Enter><Enter><Enter><Enter><Esc>", 4,
       22, "  What NOTES do you want on the Label?  "},
      {"Esc at the count of a kind without notes: the title", kToTitle + kTitleDone + "<Esc>", 4, 24,
       " What TITLE do you want on the Label? "},
      {"Esc at the master question: the title", kToTitle + kTitleDone + "2<Enter><Esc>", 4, 24,
       " What TITLE do you want on the Label? "},
      {"Esc at the printer-ready screen: the count", kToTitle + kTitleDone + "2<Enter>n<Esc>", 10, 17,
       "How many labels do you want to print? (1-99)"},
  };
  for (const Case& c : cases) {
    const ZebRun run = RunJob(c.keys + "<dump>");
    EXPECT_EQ(run.status, 3) << c.what << "\n" << run.err;
    const auto shots = ParseScreenDump(run.dump);
    ASSERT_GE(shots.size(), 1u) << c.what;
    const std::string shown(c.shows);
    EXPECT_EQ(shots[0].Text(c.row, c.col, static_cast<int>(shown.size())), shown) << c.what;
    EXPECT_EQ(run.printed.find("\x1B\x47"), std::string::npos) << c.what << ": nothing printed";
  }
}

TEST(Journeys, EscInTheStockMenuQuits) {
  const ZebRun run = RunJob("<Esc>x");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.trace.find("wait 0.5\n"), std::string::npos);
  EXPECT_EQ(run.printed.find("\x1B\x47"), std::string::npos);
}

TEST(Journeys, EscBetweenLabelsStopsTheRunAndGoesToTheDriveMenu) {
  const ZebRun run = RunJob(kToTitle + kTitleDone + "5<Enter>n" + "x<busy 1><Esc>" + "<dump>");
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(LabelMarkers(run.printed), (std::vector<std::string>{"*", "*"}));
  EXPECT_NE(run.trace.find("wait 2\n"), std::string::npos);
  const auto shots = ParseScreenDump(run.dump);
  ASSERT_GE(shots.size(), 1u);
  EXPECT_EQ(shots[0].Text(7, 33, 23), "    Desired  Drive     ");
}

TEST(Journeys, APrinterThatFailsEveryByteStillEndsTheRun) {
  const WorkDisk disk;
  // Y to more labels brings the count question back: the run ended.
  const ZebRun run = RunHeadlessZeb(kToTitle + kTitleDone + "3<Enter>y" + "x" + "y<dump>",
                                    {"--drive-a=" + disk.Path(), "--label-a=WORK", "--printer=fail:io"});
  EXPECT_EQ(run.status, 3) << run.err;
  const auto shots = ParseScreenDump(run.dump);
  ASSERT_GE(shots.size(), 1u);
  EXPECT_EQ(shots[0].Text(10, 17, 44), "How many labels do you want to print? (1-99)");
}

TEST(Journeys, StartupPresetsSkipTheMenusOnce) {
  // Stock 4, drive A:, kind 5 preselected: the job starts at the title.
  const ZebRun run = RunJob(kTitleDone + "2<Enter>n" + "x<busy 0><Esc>" + "<dump><Esc><dump>", {"/x4a05"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(LabelMarkers(run.printed), (std::vector<std::string>{"*"}));
  const auto shots = ParseScreenDump(run.dump);
  ASSERT_GE(shots.size(), 2u);
  // Then the drive menu and the stock menu offer their lists again.
  EXPECT_EQ(shots[0].Text(9, 34, 20), " Disk in Drive  A:  ");
  EXPECT_EQ(shots[1].Text(9, 16, 17), " 2 in. Flat Label");
}

TEST(Journeys, LqPresetsPrintWithTheLqSpacing) {
  const WorkDisk disk;
  // LQ, sound on, stock 2 and drive B: preselected, unstacked, kind 2
  // (logo and five notes lines on this stock).
  const ZebRun run = RunHeadlessZeb(kTitleDone + "<Enter><Enter><Enter><Enter><Enter>" + "1<Enter>n" + "x",
                                    {"/q7bz2", "--drive-b=" + disk.Path(), "--label-b=WORK"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(LabelMarkers(run.printed), (std::vector<std::string>{"*"}));
  EXPECT_NE(run.printed.find("\x1B\x33\x0F"), std::string::npos);  // LQ body spacing
  EXPECT_EQ(run.printed.find("\x1B\x33\x12"), std::string::npos);  // no FX body spacing
  EXPECT_NE(run.trace.find("tone 2500 0.5"), std::string::npos);   // sound prompts on
  EXPECT_NE(run.printed.find("\x1B\x43\x10"), std::string::npos);  // 2 in. page length
}

// The same job typed in a real terminal, one key each time zeb waits for
// one, ends with the same printer bytes as the headless run.
TEST(Journeys, AJobTypedInATerminalPrintsTheSameBytesAsHeadless) {
  const WorkDisk disk;
  if (!TmuxZeb::Available()) GTEST_SKIP() << "tmux is not installed";
  // The whole job, then N to both end-of-run questions and a key to leave.
  const std::string script = kToTitle + kTitleDone + "3<Enter>y" + "x" + "nn" + "<dump>x";
  const std::vector<std::string> args = {"--drive-a=" + disk.Path(), "--label-a=WORK", "--clock=virtual"};
  const ZebRun headless = RunHeadlessZeb(script, args);
  ASSERT_EQ(headless.status, 0) << headless.err;
  ASSERT_EQ(TitleMarkers(headless.printed, kTitle), (std::vector<std::string>{"M", "*", "*"}));

  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(ParseKeyScript(script, steps, error)) << error;
  std::vector<std::string> keys;
  for (const ScriptStep& step : steps) {
    if (step.kind == ScriptStep::Kind::kKey) keys.push_back(TmuxKeyName(step.key));
  }
  TmuxZeb zeb(args);
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    ASSERT_FALSE(keys[i].empty()) << "key " << i;
    ASSERT_TRUE(zeb.TypeWhenWaiting(keys[i])) << "zeb did not wait for key " << i << ", " << keys[i];
  }
  // The closing screen flickers while it waits: its key goes in once it shows.
  ASSERT_TRUE(zeb.WaitForText("PRESS any key to go to DOS"));
  zeb.SendKeys(keys.back());
  ASSERT_EQ(zeb.WaitForExit(), 0);
  EXPECT_EQ(zeb.Printed(), headless.printed);
}

}  // namespace
}  // namespace zeb
