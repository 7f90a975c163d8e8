// The label job through the stage sequence, in process: the title, notes,
// count, printer-ready and printing stages and where each leads.

#include <gtest/gtest.h>

#include "control/stage_sequence.h"
#include "state/event_pump.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::MachineOptions;
using testing::MemoryDrive;
using testing::TestMachine;

const char* Name(Stage stage) {
  switch (stage) {
    case Stage::kStockMenu:
      return "stock";
    case Stage::kDriveMenu:
      return "drive";
    case Stage::kKindMenu:
      return "kind";
    case Stage::kTitleAndCode:
      return "title";
    case Stage::kNotes:
      return "notes";
    case Stage::kCount:
      return "count";
    case Stage::kPrinterReadyScreen:
      return "ready";
    case Stage::kPrinting:
      return "print";
    case Stage::kEndOfRun:
      return "end";
  }
  return "?";
}

// A disk labelled WORK in drive A:, the stock and kind chosen and the
// title prepared, as the content-kind menu leaves them.
struct Flow {
  Flow(const std::string& keys, int stock, int kind) : m(Options(keys)), s(m.StartedState()) {
    s.LabelStock = stock;
    s.PageLength = std::string(1, stock == 3 ? 23 : stock == 4 ? 24 : 16);
    s.DriveChoice = 1;
    s.DriveLetter = "A";
    s.ContentKind = kind;
    PrepareLayoutAndTitle(s);
  }
  static MachineOptions Options(const std::string& keys) {
    auto drive = std::make_unique<MemoryDrive>();
    drive->Add("", {"WORK", kAttrVolumeLabel, 0});
    drive->Add("", {"READ.ME", kAttrArchive, 0}, "hello");
    MachineOptions options;
    options.keys = keys;
    options.drive_a = std::move(drive);
    return options;
  }
  // Runs the stages from `from` until `until` is next or the key script
  // has run out; the stages entered, as names.
  std::string Walk(Stage from, Stage until) {
    std::string path = Name(from);
    try {
      for (Stage stage = from; (stage = RunStage(s, stage)) != until;) path += std::string(" ") + Name(stage);
      path += std::string(" ") + Name(until);
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 3) << "the program ended on its own";
      path += " (keys used up)";
    }
    return path;
  }
  TestMachine m;
  ProgramState& s;
};

const std::string kWork = "WORK              ";  // the volume label as an 18-character title

TEST(JobFlow, EscGoesBackWhereTheStagesSay) {
  struct Case {
    int stock, kind;
    const char* keys;
    Stage until;
    const char* path;
  };
  const Case cases[] = {
      // Title: Esc goes back to the content-kind menu.
      {4, 5, "<Esc>", Stage::kKindMenu, "title kind"},
      // Notes (kind 4 has notes on stock 4): Esc goes back to the title.
      {4, 4, "<Enter><Enter>n<Esc>", Stage::kKindMenu, "title notes title (keys used up)"},
      // Count: Esc goes back to the notes, which wait for their lines.
      {4, 4, "<Enter><Enter>n<Enter><Enter><Enter><Enter><Esc><Esc>", Stage::kKindMenu,
       "title notes count notes title (keys used up)"},
      // A kind without notes: Esc at the count passes back through the notes
      // stage, which hands the Esc on to the title entry.
      {4, 5, "<Enter><Enter>n<Esc><Esc>", Stage::kKindMenu, "title notes count notes title kind"},
      {2, 3, "<Enter><Enter>n3<Enter><Esc><Esc>", Stage::kKindMenu, "title notes count notes title kind"},
      // Printer ready: Esc goes back to the count.
      {4, 5, "<Enter><Enter>n2<Enter>n<Esc><Esc><Esc>", Stage::kKindMenu,
       "title notes count ready count notes title kind"},
      // Printing: Esc between labels goes to the drive menu.
      {4, 5, "<Enter><Enter>n5<Enter>nx<busy 1><Esc>", Stage::kDriveMenu,
       "title notes count ready print drive"},
      // All printed: the end of the run.
      {4, 5, "<Enter><Enter>n2<Enter>nx", Stage::kEndOfRun, "title notes count ready print end"},
  };
  for (const Case& c : cases) {
    Flow f(c.keys, c.stock, c.kind);
    EXPECT_EQ(f.Walk(Stage::kTitleAndCode, c.until), c.path) << c.keys;
  }
}

TEST(JobFlow, AKindWithoutNotesHandsTheEscBackToTheTitle) {
  Flow f("<Esc>", 4, 5);
  ASSERT_EQ(f.s.NoteRowCount, 0);
  f.s.Title = kWork;
  f.s.StageResult = 0;
  EXPECT_EQ(RunStage(f.s, Stage::kCount), Stage::kNotes);
  EXPECT_EQ(f.s.HelpContext, 3);
  EXPECT_EQ(RunStage(f.s, Stage::kNotes), Stage::kTitleAndCode);  // no key read
  EXPECT_EQ(f.s.HelpContext, 1);
  EXPECT_EQ(f.s.PrintStageReached, 1);
}

TEST(JobFlow, EscFromTheNotesKeepsTheTitleAndCodeAsEdited) {
  Flow f("XY<Enter><Enter>y<A-C>zz<Enter><Enter><Esc><dump><Enter><Esc>", 4, 4);
  EXPECT_EQ(f.Walk(Stage::kTitleAndCode, Stage::kKindMenu), "title notes title kind");
  EXPECT_EQ(f.s.Title, "XYRK              ");
  EXPECT_EQ(f.s.LibraryCode, "zz    ");
  // Offered again as edited: the title field shows it.
  ASSERT_EQ(f.m.dumps.size(), 1u);
  EXPECT_NE(f.m.dumps[0].find("What is the new TITLE ? " + std::string(12, ' ') + "XYRK"), std::string::npos);
}

// Whatever the order of steps back, the title reaching the print run holds
// the 18 characters and one marker.
TEST(JobFlow, TheTitleNeverCarriesTwoMarkers) {
  const char* scripts[] = {
      // Ready, back, ready.
      "<Enter><Enter>n2<Enter>y<Esc>2yx",
      // Ready, back, back to the count, then back through the notes stage
      // to the title, and forward again.
      "<Enter><Enter>n2<Enter>y<Esc><Esc><Enter><Enter>n1nx",
      // Back at the master question, then ready twice.
      "<Enter><Enter>n3<Enter><Esc><Enter><Enter>n3y<Esc>3n<Esc>3yx",
  };
  for (const char* keys : scripts) {
    Flow f(keys, 4, 5);
    EXPECT_EQ(f.Walk(Stage::kTitleAndCode, Stage::kPrinting).substr(0, 5), "title") << keys;
    ASSERT_EQ(f.s.Title.size(), 21u) << keys;
    EXPECT_EQ(f.s.Title.substr(0, 18), kWork) << keys;
    EXPECT_TRUE(f.s.Title.substr(18) == "  M" || f.s.Title.substr(18) == "  *") << keys;
    EXPECT_EQ(f.s.TitleSaved, kWork) << keys;
    EXPECT_EQ(f.m.keyboard.KeysLeft(), 0u) << keys;
  }
}

TEST(JobFlow, MoreLabelsForTheDiskMarkTheTitleAfresh) {
  // The title as the print run leaves it; more labels go to the count.
  for (const char* keys : {"<Esc>", "1<Enter>y"}) {
    Flow f(keys, 4, 5);
    f.s.Title = kWork + "  *";
    f.s.TitleSaved = kWork;
    f.s.PrintStageReached = 2;
    RunStage(f.s, Stage::kCount);
    EXPECT_EQ(f.s.Title, std::string(keys) != "<Esc>" ? kWork + "  M" : kWork) << keys;
  }
}

// A new disk's title must not be replaced by the title saved for the disk
// before when its count question is left with Esc.
TEST(JobFlow, ANewTitleIsNotReplacedByThePreviousDisksTitle) {
  Flow f("<Enter><Enter>n<Esc><Esc>", 4, 5);
  f.s.TitleSaved = "EARLIER DISK      ";
  f.s.PrintStageReached = 2;  // as the previous disk's print run left it
  PrepareLayoutAndTitle(f.s);
  EXPECT_EQ(f.Walk(Stage::kTitleAndCode, Stage::kKindMenu), "title notes count notes title kind");
  EXPECT_EQ(f.s.Title, kWork);
}

}  // namespace
}  // namespace zeb
