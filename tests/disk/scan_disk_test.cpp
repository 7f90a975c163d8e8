/*
 * Runs the whole disk scan against in-memory diskettes and checks what it leaves behind: the file
 * list, the counts and disk figures, the screen, the sounds, and the drive and directory that were
 * current before. A test builds a drive, hands it to a machine, adjusts the started state and
 * calls Scan, which turns the exceptions that can end the stage into a value to compare. One
 * ScanDisk call collects, sorts, arranges and stacks the files and looks for the notes, so a test
 * often sees the result of several steps. The last test checks the number formatting alone.
 */
#include "disk/scan_disk.h"

#include <gtest/gtest.h>

#include "control/startup.h"
#include "state/error_trap.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::MachineOptions;
using testing::MemoryDrive;
using testing::TestMachine;
using Names = std::vector<std::string>;

// The high digit is the background and the low digit the foreground, so 34h matches ScreenBg 3 and
// ScreenFg 4 after a scan.
constexpr uint8_t kMessage = 0x34;  // red on cyan
constexpr uint8_t kTotals = 0x30;   // black on cyan

// A normal return leads on to the next stage; the other two stand for the exceptions
// RestartRequest and ProgramEnd.
enum class Ended { kReturned, kRestart, kProgramEnd };

struct ScanRun {
  Ended ended = Ended::kReturned;
  // Stays -1 unless ProgramEnd was thrown, so an exit status of 0 can be told from no exit at all.
  int status = -1;
};

// Runs the scan of drive A: as stage 10 starts it: the cursor at the top.
ScanRun Scan(ProgramState& s) {
  // Set before each scan, because the scan takes the drive off the pattern and leaves "*.*" in the
  // state.
  s.DirPattern = "A:*.*";
  s.pf.console.MoveCursor(1, 1);
  ScanRun run;
  // Only the two expected exceptions are turned into a result; any other passes on to the test.
  try {
    ScanDisk(s);
  } catch (const RestartRequest&) {
    run.ended = Ended::kRestart;
  } catch (const ProgramEnd& end) {
    run.ended = Ended::kProgramEnd;
    run.status = end.status;
  }
  return run;
}

// FileCount goes on counting past the end of the list, so it is capped here: with 760 files found,
// only 750 names can be copied.
Names Listed(const ProgramState& s) {
  return Names(s.FileName.begin() + 1, s.FileName.begin() + 1 + std::min(s.FileCount, kMaxFiles));
}

// The directory is a path from the root without a leading backslash; an empty one means the root
// itself.
void AddFile(MemoryDrive& d, const std::string& dir, const std::string& name,
             uint8_t attributes = kAttrArchive) {
  d.Add(dir, {name, attributes, 0}, "x");
}

void AddDir(MemoryDrive& d, const std::string& dir, const std::string& name,
            uint8_t attributes = kAttrDirectory) {
  d.Add(dir, {name, attributes, 0});
}

// A labelled disk: files and directories mixed in directory order, a hidden
// and a system file, a read-only one, and a 30h directory with files in it.
std::unique_ptr<MemoryDrive> TreeDisk() {
  auto d = std::make_unique<MemoryDrive>();
  d->Add("", {"MYDISK", kAttrVolumeLabel | kAttrArchive, 0});
  AddFile(*d, "", "ZETA.TXT");
  AddDir(*d, "", "SUB1");
  AddFile(*d, "", "ALPHA.DOC");
  AddFile(*d, "", "IO.SYS", kAttrHidden | kAttrSystem | kAttrReadOnly);
  AddFile(*d, "", "RO.TXT", kAttrReadOnly);
  // Directory and archive bits together make 30h. The walk neither counts nor enters such a
  // directory, so LOST.TXT must never be listed.
  AddDir(*d, "", "ARCHIVED", kAttrDirectory | kAttrArchive);
  AddFile(*d, "ARCHIVED", "LOST.TXT");
  AddDir(*d, "", "SUB2");
  AddFile(*d, "", "SECRET.DAT", kAttrHidden);
  AddFile(*d, "SUB1", "S1B.TXT");
  AddDir(*d, "SUB1", "DEEP");
  AddFile(*d, "SUB1", "S1A.TXT");
  AddFile(*d, "SUB1\\DEEP", "D.TXT");
  AddFile(*d, "SUB2", "S2.TXT");
  AddDir(*d, "SUB2", "EMPTY");
  return d;
}

// The machine is built in the return statement and so directly in the caller's variable, without
// being moved.
TestMachine Machine(std::unique_ptr<Drive> drive, const std::string& keys = "") {
  MachineOptions options;
  options.keys = keys;
  options.drive_a = std::move(drive);
  return TestMachine(std::move(options));
}

TEST(DirectoryWalk, RootFilesFirstThenDepthFirstInDirectoryOrder) {
  TestMachine m = Machine(TreeDisk());
  ProgramState& s = m.StartedState();
  s.SortFiles = 0;
  ASSERT_EQ(Scan(s).ended, Ended::kReturned);
  // S1A.TXT comes before D.TXT although DEEP stands ahead of it in SUB1: all files of a directory
  // are listed before its subdirectories are entered. IO.SYS and SECRET.DAT are left out as
  // hidden, while the read-only RO.TXT counts as an ordinary file.
  EXPECT_EQ(Listed(s), (Names{"ZETA.TXT", "ALPHA.DOC", "RO.TXT", "S1B.TXT", "S1A.TXT", "D.TXT", "S2.TXT"}));
  EXPECT_EQ(s.FileCount, 7);
  EXPECT_EQ(s.DirCount, 4) << "SUB1, DEEP, SUB2 and EMPTY; not the 30h directory";
  EXPECT_EQ(s.FileName[0], "");
  EXPECT_EQ(s.FileLine[1].substr(0, 13), "ZETA    .TXT ")
      << "unsorted, the label starts with the root's first file";
  EXPECT_EQ(s.DriveLetter, "A");
  EXPECT_EQ(s.DirPattern, "*.*");
}

TEST(DirectoryWalk, SortedListAndFiguresOfTheDisk) {
  TestMachine m = Machine(TreeDisk());
  ProgramState& s = m.StartedState();
  ASSERT_EQ(Scan(s).ended, Ended::kReturned);
  // SortFiles is not touched here, so this also shows that a started state sorts.
  EXPECT_EQ(Listed(s), (Names{"ALPHA.DOC", "D.TXT", "RO.TXT", "S1A.TXT", "S1B.TXT", "S2.TXT", "ZETA.TXT"}));
  EXPECT_EQ(s.SectorsPerCluster, 1);
  EXPECT_EQ(s.BytesPerSector, 512);
  EXPECT_EQ(s.FreeClusters, 2000);
  EXPECT_EQ(s.TotalClusters, 2847);
  // Clusters times sectors per cluster times bytes per sector: 2000 * 1 * 512 = 1,024,000 free and
  // 2847 * 1 * 512 = 1,457,664 in total.
  EXPECT_EQ(s.FreeBytes, 1024000u);
  EXPECT_EQ(s.TotalBytes, 1457664u);
  EXPECT_EQ(s.StackRows, 3);
}

TEST(DirectoryWalk, DriveAndDirectoryAreLeftAsTheyWere) {
  TestMachine m = Machine(TreeDisk());
  ProgramState& s = m.StartedState();
  m.dos.SelectDrive(kDriveA);
  // Each drive has its own current directory. A: is put two levels down and C: made current again,
  // so the scan has two separate things to restore.
  ASSERT_TRUE(m.dos.ChangeDirectory("\\SUB2\\EMPTY"));
  m.dos.SelectDrive(kDriveC);
  ASSERT_EQ(Scan(s).ended, Ended::kReturned);
  EXPECT_EQ(s.SavedDir, "SUB2\\EMPTY");
  EXPECT_EQ(s.SavedDrive, 'C');
  EXPECT_EQ(m.dos.CurrentDrive(), kDriveC);
  std::string dir;
  // This request numbers the drives from 1 for A:, as DOS does, and is not given kDriveA.
  ASSERT_TRUE(m.dos.CurrentDirectory(1, dir));
  EXPECT_EQ(dir, "SUB2\\EMPTY");
  EXPECT_EQ(s.FileCount, 7) << "the walk starts at the root, whatever was current";
}

TEST(DirectoryWalk, MessagesTotalsAndCursorAtTheirPlaces) {
  TestMachine m = Machine(TreeDisk());
  ProgramState& s = m.StartedState();
  ASSERT_EQ(Scan(s).ended, Ended::kReturned);
  struct Place {
    int row, col;
    std::string text;
    uint8_t attribute;
  };
  const Place places[] = {
      {25, 31, "Press F10 to Quit", 0x1E},
      {6, 48, "Searching Disk", kMessage},
      {8, 48, "Sorting Files", kMessage},
      {10, 48, "Arranging Files", kMessage},
      {12, 48, "Stacking Files", kMessage},
      {14, 48, "No Notes on Disk", kMessage},
      {13, 17, "    7 File(s) Found", kTotals},
      {14, 19, "  4 Directories Found", kTotals},
      {15, 11, "  1,024,000 Disk Bytes Free ", kTotals},
      {16, 11, "  1,457,664 Total Disk Space ", kTotals},
  };
  for (const Place& p : places) {
    EXPECT_EQ(m.Text(p.row, p.col, static_cast<int>(p.text.size())), p.text) << "row " << p.row;
    // Compares the colour of every column, since a text can be right while part of it was written
    // in other colours.
    for (int c = p.col; c < p.col + static_cast<int>(p.text.size()); ++c)
      EXPECT_EQ(m.AttributeAt(p.row, c), p.attribute) << "row " << p.row << " column " << c;
  }
  // The format opens with a blank in column 11, so the ten places of the number run from column 12
  // to 21.
  EXPECT_EQ(m.Text(15, 12, 10), " 1,024,000");
  EXPECT_EQ(m.Text(16, 12, 10), " 1,457,664") << "the number ends in column 21";
  EXPECT_EQ(m.console.CursorRow(), 18);
  EXPECT_EQ(m.console.CursorCol(), 31);
  EXPECT_EQ(s.ScreenFg, 4);
  EXPECT_EQ(s.ScreenBg, 3);
}

TEST(DirectoryWalk, ClicksOnlyWithSoundOnAndTwoPausesAlways) {
  for (const int sound : {0, 1}) {
    TestMachine m = Machine(TreeDisk());
    ProgramState& s = m.StartedState();
    s.SoundOn = sound;
    ASSERT_EQ(Scan(s).ended, Ended::kReturned);
    const Names click5 = {"tone 2500 0.5", "tone 2500 0.5", "tone 2500 0.5", "tone 2500 0.5",
                          "tone 2500 0.5"};
    // With sound on, five clicks come before the first pause and one between the two pauses.
    // Without sound only the pauses remain, so the timing does not depend on SoundOn.
    Names expected = sound ? click5 : Names{};
    expected.push_back("wait 1");
    if (sound) expected.push_back("tone 2500 0.5");
    expected.push_back("wait 1");
    Names events;
    // rfind with position 0 tests for a prefix; the other trace lines are passed over.
    for (const std::string& line : TraceLines(m))
      if (line.rfind("tone", 0) == 0 || line.rfind("wait", 0) == 0) events.push_back(line);
    EXPECT_EQ(events, expected) << "SoundOn " << sound;
  }
}

TEST(DirectoryWalk, NineLevelsDownIsCountedButNotRead) {
  auto d = std::make_unique<MemoryDrive>();
  AddFile(*d, "", "ROOT.TXT");
  std::string path;
  // Builds a chain L1 to L9 with one file in each directory. The names are short so that the limit
  // met is the number of levels and not the length of the path.
  for (int level = 1; level <= 9; ++level) {
    const std::string name = "L" + std::to_string(level);
    AddDir(*d, path, name);
    path = path.empty() ? name : path + "\\" + name;
    AddFile(*d, path, "F" + std::to_string(level) + ".TXT");
  }
  // A second directory nine levels down: one message each, one row apart.
  AddDir(*d, "L1\\L2\\L3\\L4\\L5\\L6\\L7\\L8", "M9");
  AddFile(*d, "L1\\L2\\L3\\L4\\L5\\L6\\L7\\L8\\M9", "G9.TXT");
  TestMachine m = Machine(std::move(d));
  ProgramState& s = m.StartedState();
  s.SortFiles = 0;
  ASSERT_EQ(Scan(s).ended, Ended::kReturned);
  // F9.TXT and G9.TXT are missing because their directories are nine levels down, while the eighth
  // level is still read.
  EXPECT_EQ(Listed(s), (Names{"ROOT.TXT", "F1.TXT", "F2.TXT", "F3.TXT", "F4.TXT", "F5.TXT", "F6.TXT",
                              "F7.TXT", "F8.TXT"}));
  // L1 to L9 and M9: a directory is counted when it is found, before it is known whether it can be
  // entered.
  EXPECT_EQ(s.DirCount, 10);
  EXPECT_EQ(m.Text(7, 1, 15), "Too many levels");
  EXPECT_EQ(m.Text(8, 1, 15), "Too many levels");
  EXPECT_EQ(m.Text(9, 1, 15), std::string(15, ' '));
  EXPECT_EQ(m.AttributeAt(7, 1), kMessage);
}

TEST(DirectoryWalk, ASubdirectoryThatCannotBeEnteredIsSkippedNotWalkedAgain) {
  // Full 8.3 names: the fifth level's path no longer fits the 64 bytes DOS
  // keeps for the current directory, so the change into it fails.
  auto d = std::make_unique<MemoryDrive>();
  std::string path;
  // Each name has 12 characters. Four levels make 4 * 12 + 3 = 51 characters, and the fifth makes
  // 5 * 12 + 4 = 64, which leaves no room for the closing zero.
  for (int level = 1; level <= 5; ++level) {
    const std::string name = "DIRLEVEL.NO" + std::to_string(level);
    AddDir(*d, path, name);
    path = path.empty() ? name : path + "\\" + name;
    AddFile(*d, path, "FILE" + std::to_string(level) + ".TXT");
  }
  TestMachine m = Machine(std::move(d));
  ProgramState& s = m.StartedState();
  s.SortFiles = 0;
  ASSERT_EQ(Scan(s).ended, Ended::kReturned);
  // Had the walk gone on after the failed change, it would have read the fourth directory again
  // and listed FILE4.TXT twice.
  EXPECT_EQ(Listed(s), (Names{"FILE1.TXT", "FILE2.TXT", "FILE3.TXT", "FILE4.TXT"}));
  EXPECT_EQ(s.DirCount, 5) << "the fifth directory was found, though not read";
  EXPECT_EQ(s.LastError, kErrorPathNotFound);
  // Five levels are within the depth limit, so the message about levels must not appear; only
  // LastError tells of the failure.
  EXPECT_EQ(m.Text(7, 1, 15), std::string(15, ' '));
}

TEST(DirectoryWalk, EscWhileCollectingRestoresDriveAndDirectoryAndEnds) {
  // The script holds Esc back for the first two looks at the keyboard, so the walk is under way
  // when the key arrives.
  TestMachine m = Machine(TreeDisk(), "<busy 2><Esc>");
  ProgramState& s = m.StartedState();
  m.dos.SelectDrive(kDriveA);
  ASSERT_TRUE(m.dos.ChangeDirectory("\\SUB1"));
  m.dos.SelectDrive(kDriveC);
  const ScanRun run = Scan(s);
  EXPECT_EQ(run.ended, Ended::kProgramEnd);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(m.dos.CurrentDrive(), kDriveC);
  std::string dir;
  ASSERT_TRUE(m.dos.CurrentDirectory(1, dir));
  EXPECT_EQ(dir, "SUB1");
  // RO.TXT is third in directory order. In a sorted list of these three it would be second, so the
  // name also shows that no sort has run.
  EXPECT_EQ(s.FileName[3], "RO.TXT") << "Esc came after the third file";
  EXPECT_EQ(s.FileName[4], "");
  EXPECT_EQ(m.Text(6, 48, 14), "Searching Disk") << "the screen keeps what it shows";
  EXPECT_EQ(m.Text(8, 48, 13), std::string(13, ' '));
}

TEST(DirectoryWalk, OtherKeysDuringTheWalkAreDropped) {
  TestMachine m = Machine(TreeDisk(), "<busy 0>x<busy 0><Enter>");
  ProgramState& s = m.StartedState();
  ASSERT_EQ(Scan(s).ended, Ended::kReturned);
  EXPECT_EQ(s.FileCount, 7);
  // Both keys must be gone after the scan; one left waiting would answer the next prompt by
  // itself.
  EXPECT_FALSE(m.keyboard.KeyWaiting());
  EXPECT_EQ(m.keyboard.KeysLeft(), 0u);
}

TEST(BlankDisk, OnlyHiddenSystemFilesAndALabelCountAsBlank) {
  auto d = std::make_unique<MemoryDrive>();
  d->Add("", {"BLANK", kAttrVolumeLabel, 0});
  AddFile(*d, "", "IBMBIO.COM", kAttrHidden | kAttrSystem | kAttrReadOnly);
  AddFile(*d, "", "HIDDEN.TXT", kAttrHidden);
  AddFile(*d, "", "SYSTEM.TXT", kAttrSystem);
  // A hidden directory is not walked, so the ordinary file inside it does not keep the disk from
  // counting as blank.
  AddDir(*d, "", "HIDDIR", kAttrDirectory | kAttrHidden);
  AddFile(*d, "HIDDIR", "INSIDE.TXT");
  // The dump is taken when the program asks for a key, so exactly one dump shows that it stopped
  // once and waited. The x then answers the prompt.
  TestMachine m = Machine(std::move(d), "<dump>x");
  ProgramState& s = m.StartedState();
  m.dos.SelectDrive(kDriveA);
  // Makes a directory other than the root current, to show that it is restored on the way to a
  // restart too.
  ASSERT_TRUE(m.dos.ChangeDirectory("\\HIDDIR"));
  m.dos.SelectDrive(kDriveC);
  EXPECT_EQ(Scan(s).ended, Ended::kRestart);
  EXPECT_EQ(m.Text(15, 23, 35), "Disk is blank or Drive door is open");
  EXPECT_EQ(m.Text(16, 24, 33), "Any key will restart this program");
  EXPECT_EQ(m.AttributeAt(15, 23), kMessage);
  // Column 56 is the last character of the second line: 24 + 33 - 1.
  EXPECT_EQ(m.AttributeAt(16, 56), kMessage);
  EXPECT_EQ(m.Text(8, 48, 13), std::string(13, ' ')) << "the stage goes no further";
  ASSERT_EQ(m.dumps.size(), 1u) << "the program waited for the key";
  EXPECT_EQ(m.dos.CurrentDrive(), kDriveC);
  std::string dir;
  ASSERT_TRUE(m.dos.CurrentDirectory(1, dir));
  EXPECT_EQ(dir, "HIDDIR");
  EXPECT_EQ(m.keyboard.KeysLeft(), 0u) << "the key was taken";
}

TEST(BlankDisk, AnEmptyDriveSoundsTheErrorToneWhateverSoundOnSays) {
  for (const int sound : {0, 1}) {
    // A null drive stands for a drive with no diskette in it.
    TestMachine m = Machine(nullptr, "x");
    ProgramState& s = m.StartedState();
    s.SoundOn = sound;
    EXPECT_EQ(Scan(s).ended, Ended::kRestart);
    Names tones;
    for (const std::string& line : TraceLines(m))
      if (line.rfind("tone", 0) == 0) tones.push_back(line);
    // The click follows SoundOn, while the low error tone is expected in both rounds.
    const Names expected = sound ? Names{"tone 2500 0.5", "tone 250 2"} : Names{"tone 250 2"};
    EXPECT_EQ(tones, expected) << "SoundOn " << sound;
    EXPECT_EQ(m.dos.CurrentDrive(), kDriveC);
    EXPECT_EQ(m.Text(15, 23, 35), "Disk is blank or Drive door is open");
  }
}

// A DOS in which drive A: does not exist: it cannot be selected and its
// current directory cannot be asked for.
class NoDriveA : public DosServices {
 public:
  using DosServices::DosServices;
  // A request for A: is ignored without any report, so the drive that was current stays current.
  // The caller can notice this only by other means, here by the refused directory request.
  void SelectDrive(int drive) override {
    if (drive != kDriveA) DosServices::SelectDrive(drive);
  }
  // Drive 1 is A: in this call; other drives are answered as usual.
  bool CurrentDirectory(int drive, std::string& path) override {
    return drive != 1 && DosServices::CurrentDirectory(drive, path);
  }
};

TEST(BlankDisk, ADriveThatCannotTellItsDirectoryIsNotWalked) {
  // Walking on regardless would list the files of the drive that happens to
  // be current (here C:, with the logo file) as the diskette's.
  TestMachine m("x");
  NoDriveA dos(TreeDisk(), nullptr,
               std::make_unique<LogoDrive>(std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT"), {}, "");
  // Joins the screen, keyboard, speaker and printer of m with the replaced DOS. The state is then
  // built and initialised by hand, because m.StartedState() would work with the machine's own DOS.
  Platform platform{m.console, m.keyboard, m.speaker, m.printer, dos};
  ProgramState s(platform);
  StartupInitialisation(s);
  EXPECT_EQ(Scan(s).ended, Ended::kRestart);
  // No DOS directory name can contain "*", so this value cannot be mistaken for a directory that
  // was really saved.
  EXPECT_EQ(s.SavedDir, "*");
  // C: holds the logo file, so a walk of the wrong drive would give a count above 0.
  EXPECT_EQ(s.FileCount, 0);
  EXPECT_EQ(m.Text(15, 23, 35), "Disk is blank or Drive door is open");
  EXPECT_EQ(dos.CurrentDrive(), kDriveC);
}

TEST(DiskFigures, ARefusedFreeSpaceRequestLeavesNoFiguresOfAnEarlierDisk) {
  class NoFreeSpace : public MemoryDrive {
    bool FreeSpace(DiskFreeSpace&) override { return false; }
  };
  auto d = std::make_unique<NoFreeSpace>();
  AddFile(*d, "", "ONE.TXT");
  TestMachine m = Machine(std::move(d));
  ProgramState& s = m.StartedState();
  // Figures as an earlier disk might have left them. If they were used, the scan would show 300 *
  // 2 * 512 = 307,200 bytes free instead of 0.
  s.SectorsPerCluster = 2;
  s.BytesPerSector = 512;
  s.FreeClusters = 300;
  s.TotalClusters = 354;
  // The refused request does not end the stage; the scan returns normally and only the figures are
  // zero.
  ASSERT_EQ(Scan(s).ended, Ended::kReturned);
  EXPECT_EQ(s.FreeBytes, 0u);
  EXPECT_EQ(s.TotalBytes, 0u);
  EXPECT_EQ(s.LastError, kErrorDiskNotReady);
  EXPECT_EQ(m.Text(15, 11, 28), "          0 Disk Bytes Free ");
}

TEST(FileListLimit, MoreThan750FilesAreAllCountedAndTheFirst750Listed) {
  auto d = std::make_unique<MemoryDrive>();
  for (int i = 1; i <= 700; ++i) AddFile(*d, "", "R" + std::to_string(i) + ".TXT");
  AddDir(*d, "", "MORE");
  for (int i = 1; i <= 60; ++i) AddFile(*d, "MORE", "M" + std::to_string(i) + ".TXT");
  for (const int stacking : {0, 1}) {
    // The machine takes over its drive, so each round gets a copy and d stays whole for the next.
    TestMachine m = Machine(std::make_unique<MemoryDrive>(*d));
    ProgramState& s = m.StartedState();
    s.SortFiles = 0;
    s.NoStacking = stacking;
    ASSERT_EQ(Scan(s).ended, Ended::kReturned);
    EXPECT_EQ(s.FileCount, 760);
    EXPECT_EQ(s.FilesNotListed, 10);
    EXPECT_EQ(s.FileName[700], "R700.TXT");
    // The root gives 700 names, so entry 750 is the fiftieth file of MORE; the last ten are
    // counted but not listed.
    EXPECT_EQ(s.FileName[750], "M50.TXT");
    EXPECT_EQ(s.StackRows, 250);
    // Stacked, line 250 holds files 250, 500 and 750; unstacked 748 to 750.
    EXPECT_EQ(s.FileLine[250].substr(0, 13), stacking ? "M48     .TXT " : "R250    .TXT ")
        << "NoStacking " << stacking;
    EXPECT_EQ(s.FileLine[250].substr(30, 12), "M50     .TXT");
    EXPECT_EQ(m.Text(13, 17, 19), "  760 File(s) Found");
  }
}

TEST(FileListLimit, ASecondScanStartsAnew) {
  auto big = std::make_unique<MemoryDrive>();
  // One file more than the list holds, so that both counters are above their starting values after
  // the first scan.
  for (int i = 1; i <= 751; ++i) AddFile(*big, "", "F" + std::to_string(i));
  TestMachine m = Machine(std::move(big));
  ProgramState& s = m.StartedState();
  ASSERT_EQ(Scan(s).ended, Ended::kReturned);
  EXPECT_EQ(s.FilesNotListed, 1);
  // Scans again with the same state. Counters that were not reset would reach 1502 files found and
  // 752 not listed.
  ASSERT_EQ(Scan(s).ended, Ended::kReturned);
  EXPECT_EQ(s.FileCount, 751);
  EXPECT_EQ(s.FilesNotListed, 1);
}

TEST(Totals, NumberFieldsRightAlignedWithCommas) {
  struct Case {
    std::string format;
    uint32_t value;
    std::string shown;
  };
  // A number fills its field from the right, and places and commas it does not need become blanks,
  // so 7 in "#,###" gives four blanks and a 7. One too long for its field loses no digit:
  // 123456789 takes one column more and pushes the text after it to the right.
  const Case cases[] = {
      {"#,### File(s) Found", 0, "    0 File(s) Found"},
      {"#,### File(s) Found", 7, "    7 File(s) Found"},
      {"#,### File(s) Found", 999, "  999 File(s) Found"},
      {"#,### File(s) Found", 1000, "1,000 File(s) Found"},
      {"#,### File(s) Found", 9999, "9,999 File(s) Found"},
      {"### Directories Found", 40, " 40 Directories Found"},
      {" ##,###,### Disk Bytes Free ", 1457664, "  1,457,664 Disk Bytes Free "},
      {" ##,###,### Disk Bytes Free ", 512, "        512 Disk Bytes Free "},
      {" ##,###,### Total Disk Space ", 99999999, " 99,999,999 Total Disk Space "},
      {" ##,###,### Total Disk Space ", 123456789, " 123,456,789 Total Disk Space "},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatTotal(c.format, c.value), c.shown) << c.value;
}

}  // namespace
}  // namespace zeb
