// The scan stage in whole-process headless runs: Enter picks the first
// label stock, then Enter drive A:.

#include <gtest/gtest.h>

#include "support/run_zeb.h"

namespace zeb {
namespace {

using testing::ParseScreenDump;
using testing::RunHeadlessZeb;
using testing::Snapshot;

TEST(ScanRun, AnEmptyDriveShowsTheBlankDiskMessagesThenRestarts) {
  const auto run = RunHeadlessZeb("<Enter><Enter><dump>x", {"--drive-a="});
  EXPECT_EQ(run.status, 3) << run.err;
  const std::vector<Snapshot> shots = ParseScreenDump(run.dump);
  ASSERT_GE(shots.size(), 2u);
  const Snapshot& blank = shots[0];
  EXPECT_EQ(blank.Text(6, 48, 14), "Searching Disk");
  EXPECT_EQ(blank.Text(15, 23, 35), "Disk is blank or Drive door is open");
  EXPECT_EQ(blank.Text(16, 24, 33), "Any key will restart this program");
  EXPECT_EQ(blank.Attribute(15, 23), 0x34);
  EXPECT_EQ(blank.Text(25, 31, 17), "Press F10 to Quit");
  EXPECT_EQ(blank.Attribute(25, 31), 0x1E);
  EXPECT_NE(run.trace.find("tone 250 2\n"), std::string::npos) << "the error tone sounds with sound off";
  // After the key the program starts again: the start screen, no messages.
  EXPECT_EQ(shots.back().Text(15, 23, 35).find("Disk is blank"), std::string::npos);
}

// F9 while the diskette's drive is current (during the walk, or at the
// blank-disk message instead of the key it asks for) restarts the program
// from where it was started: the logo file is found again, and the start
// screen and the label stock menu come back.
TEST(ScanRun, F9WhileTheDiskettesDriveIsCurrentRestartsTheProgram) {
  struct Case {
    const char* what;
    std::string keys;
    std::string drive;
  };
  const Case cases[] = {
      {"during the walk", "<Enter><Enter><busy 0><F9><dump>",
       std::string(ZEB_SOURCE_DIR) + "/examples/sample-diskette"},
      {"at the blank-disk message", "<Enter><Enter><F9><dump>", ""},
  };
  for (const Case& c : cases) {
    const auto run = RunHeadlessZeb(c.keys, {"--drive-a=" + c.drive});
    EXPECT_EQ(run.status, 3) << c.what << ": " << run.err;
    EXPECT_EQ(run.err.find("MYLOGO.TXT"), std::string::npos) << c.what << ": " << run.err;
    const std::vector<Snapshot> shots = ParseScreenDump(run.dump);
    ASSERT_GE(shots.size(), 1u) << c.what;
    EXPECT_EQ(shots[0].Text(25, 31, 17), "Press Esc to Quit") << c.what;
    EXPECT_EQ(shots[0].Text(6, 48, 14).find("Searching"), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace zeb
