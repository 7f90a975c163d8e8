#include "printing/job_menus.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "control/function_keys.h"
#include "control/stage_sequence.h"
#include "control/startup.h"
#include "support/machine_snapshots.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::MachineOptions;
using testing::TestMachine;
using testing::TraceLines;

MachineOptions Options(const std::string& keys, bool mono = false) {
  MachineOptions options;
  options.keys = keys;
  options.mono = mono;
  return options;
}

// The machine as the menus find it: started, with the start screen drawn.
ProgramState& AtStartScreen(TestMachine& m) {
  ProgramState& s = m.StartedState();
  StartScreen(s);
  return s;
}

bool Traced(const TestMachine& m, const std::string& line) {
  const auto lines = TraceLines(m);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(StockMenu, PickedStockIsHighlightedAndTheListSlidesUp) {
  TestMachine m(Options("<Down><Down><Enter>"));
  ProgramState& s = AtStartScreen(m);
  s.SoundOn = 1;
  StockMenu(s);
  EXPECT_EQ(s.LabelStock, 3);
  EXPECT_TRUE(Traced(m, "tone 2500 0.5"));
  // The slide-away moves the panel's rows 8-14 up to rows 4-10.
  EXPECT_EQ(m.Text(7, 16, 18), " 2 7/8 Wraparound ");
  EXPECT_EQ(m.AttributeAt(7, 16), 0x47);
  EXPECT_EQ(m.Text(5, 16, 18), " 2 in. Flat Label ");
  EXPECT_EQ(m.AttributeAt(5, 16), 0x78);
  EXPECT_EQ(m.Text(4, 15, 1), "\xC9");
  EXPECT_EQ(m.Text(18, 14, 31), "ZEB  - Labels for 3.5 in. disks");
  EXPECT_EQ(m.AttributeAt(18, 14), 0x30);
  EXPECT_EQ(m.Text(25, 31, 17), "Press Esc to Quit");
  EXPECT_EQ(m.AttributeAt(25, 31), 0x1E);
  EXPECT_EQ(m.Text(4, 13, 2), "  ");
  EXPECT_EQ(m.AttributeAt(4, 13), 0x30);
  // Rows 11-14 of the panel came up blank, and the window right of it too.
  EXPECT_EQ(m.Text(12, 11, 61), std::string(61, ' '));
  EXPECT_EQ(m.AttributeAt(12, 20), 0x30);
  EXPECT_EQ(m.console.Attribute(), 0x30);
}

TEST(StockMenu, PresetDrawsAnEmptyFrameUnderTheHighlightOnce) {
  TestMachine m(Options("<Enter>"));
  ProgramState& s = AtStartScreen(m);
  s.PresetStock = 3;
  StockMenu(s);  // takes no key: the script's only key is still there
  EXPECT_EQ(s.LabelStock, 3);
  EXPECT_EQ(s.PresetStock, 0);
  EXPECT_EQ(m.keyboard.KeysLeft(), 1u);
  EXPECT_EQ(m.Text(7, 16, 18), " 2 7/8 Wraparound ");
  EXPECT_EQ(m.AttributeAt(7, 16), 0x47);
  // The frame (rows 8-13 before the slide) is empty but for the highlight.
  for (const int row : {5, 6, 8}) {
    EXPECT_EQ(m.Text(row, 15, 20), "\xBA" + std::string(18, ' ') + "\xBA") << "row " << row;
    EXPECT_EQ(m.AttributeAt(row, 16), 0x70) << "row " << row;
  }
  EXPECT_EQ(m.Text(4, 15, 20), "\xC9" + std::string(18, '\xCD') + "\xBB");
  EXPECT_EQ(m.Text(9, 15, 20), "\xC8" + std::string(18, '\xCD') + "\xBC");
  EXPECT_EQ(m.AttributeAt(9, 15), 0x78);

  // The next time the list is offered.
  StockMenu(s);
  EXPECT_EQ(s.LabelStock, 1);
  EXPECT_EQ(m.keyboard.KeysLeft(), 0u);
  EXPECT_EQ(m.Text(6, 16, 18), " 2 in. Wraparound ");
}

TEST(StockMenu, PresetsOutsideOneToFourShowTheList) {
  for (const int preset : {0, 5, -1}) {
    TestMachine m(Options("<Up><Enter>"));
    ProgramState& s = AtStartScreen(m);
    s.PresetStock = preset;
    StockMenu(s);
    EXPECT_EQ(s.LabelStock, 4) << preset;
    EXPECT_EQ(s.PresetStock, 0) << preset;
  }
}

// A speaker that notes what row 23 showed at every pause.
class PauseWitness : public Speaker {
 public:
  PauseWitness(Speaker& inner, TestMachine& m) : inner_(inner), m_(m) {}
  void Tone(double hz, double ticks) override { inner_.Tone(hz, ticks); }
  void Play(std::string_view music) override { inner_.Play(music); }
  void Wait(double pause_s) override {
    seen.push_back(m_.Text(23, 27, 25));
    inner_.Wait(pause_s);
  }
  double Random() override { return inner_.Random(); }
  std::vector<std::string> seen;

 private:
  Speaker& inner_;
  TestMachine& m_;
};

TEST(StockMenu, EscShowsItsMessageForHalfASecondThenQuits) {
  TestMachine m(Options("<Esc>"));
  PauseWitness witness(m.speaker, m);
  Platform platform{m.console, m.keyboard, witness, m.printer, m.dos};
  ProgramState s(platform);
  StartupInitialisation(s);
  StartScreen(s);
  EXPECT_THROW(StockMenu(s), ProgramEnd);
  ASSERT_FALSE(witness.seen.empty());
  EXPECT_EQ(witness.seen.front(), "   Escape was pressed    ");
  const auto lines = TraceLines(m);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "wait 0.5"), lines.end());
}

TEST(DriveMenu, PresetDriveIsTakenWithoutTheListAndSlidesAway) {
  struct Case {
    const char* preset;
    int choice;
    const char* slid;  // what the slide-away leaves of the highlight
  };
  const Case cases[] = {
      {"b", 2, "Drive  B:"}, {"B", 2, "Drive  B:"}, {"a", 1, "Drive  A:"}, {"A", 1, "Drive  A:"}};
  for (const Case& c : cases) {
    TestMachine m(Options(""));
    ProgramState& s = AtStartScreen(m);
    s.PresetDrive = c.preset;
    DriveMenu(s);  // a list would wait for a key and end the empty script
    EXPECT_EQ(s.DriveChoice, c.choice) << c.preset;
    EXPECT_EQ(s.PresetDrive, "") << c.preset;
    // Highlighted at row choice + 8, column 34; the slide-away moves it up
    // three rows and its tail to column 29.
    EXPECT_EQ(m.Text(c.choice + 5, 29, 9), c.slid) << c.preset;
    EXPECT_EQ(m.AttributeAt(c.choice + 5, 29), 0x47) << c.preset;
    EXPECT_EQ(m.Text(25, 31, 17), "Press F10 to Quit");
  }
}

TEST(DriveMenu, OtherPresetsShowTheListAndStay) {
  TestMachine m(Options("<Down><Down><Enter>"));
  ProgramState& s = AtStartScreen(m);
  s.PresetDrive = "c";
  DriveMenu(s);
  EXPECT_EQ(s.DriveChoice, 3);
  EXPECT_EQ(s.PresetDrive, "");
}

TEST(DriveMenu, EscReturnsAtOnceAndOnlyColourDisplaysGetTheShadow) {
  for (const bool mono : {false, true}) {
    TestMachine m(Options("<Esc>", mono));
    ProgramState& s = AtStartScreen(m);
    DriveMenu(s);
    EXPECT_EQ(s.DriveChoice, 0);
    // Cells of the shadow that neither the heading nor the frame covers.
    EXPECT_EQ(m.AttributeAt(6, 31), mono ? 0x30 : 0x00) << "mono " << mono;
    EXPECT_EQ(m.AttributeAt(12, 29), mono ? 0x30 : 0x00) << "mono " << mono;
    EXPECT_EQ(m.Text(7, 33, 23), "    Desired  Drive     ");
    EXPECT_EQ(m.AttributeAt(7, 33), mono ? 0x70 : 0x74);
    // No slide-away after Esc: the list is where MenuPick drew it.
    EXPECT_EQ(m.Text(9, 34, 20), " Disk in Drive  A:  ");
    EXPECT_EQ(m.Text(8, 33, 1), "\xC9");
  }
}

// A toggle puts the cursor back at the prompt position, which the drive
// menu's frame left at its bottom right corner.
TEST(DriveMenu, AToggleLeavesTheCursorAtTheFramesLastPosition) {
  TestMachine m(Options("<F5><dump><Esc>"));
  ProgramState& s = AtStartScreen(m);
  BindFunctionKeys(s);
  DriveMenu(s);
  const auto shots = testing::MachineSnapshots(m);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].Text(24, 10, 9), "Sound On ");
  EXPECT_EQ(shots[0].cursor_row, 13);
  EXPECT_EQ(shots[0].cursor_col, 55);
}

TEST(KindMenu, PresetKindIsTakenOnceWithoutTheList) {
  TestMachine m(Options("<Down><Enter>"));
  ProgramState& s = AtStartScreen(m);
  s.PresetKind = 7;
  KindMenu(s);
  EXPECT_EQ(s.ContentKind, 7);
  EXPECT_EQ(s.PresetKind, 0);
  EXPECT_EQ(m.keyboard.KeysLeft(), 2u);
  EXPECT_EQ(m.Text(6, 45, 25), "  Type of Label Desired  ");
  EXPECT_EQ(m.AttributeAt(6, 45), 0x74);
  EXPECT_EQ(m.AttributeAt(16, 43), 0x00);
  EXPECT_EQ(m.Text(7, 45, 1), " ");  // no frame

  KindMenu(s);
  EXPECT_EQ(s.ContentKind, 2);
  EXPECT_EQ(m.Text(7, 45, 1), "\xC9");
  EXPECT_EQ(m.Text(14, 46, 22), "      View  Files     ");
  EXPECT_EQ(m.Text(15, 45, 1), "\xC8");
}

TEST(KindMenu, EscGivesZeroAndLeavesTheListWithoutAHighlight) {
  TestMachine m(Options("<Esc>", true));
  ProgramState& s = AtStartScreen(m);
  KindMenu(s);
  EXPECT_EQ(s.ContentKind, 0);
  EXPECT_EQ(m.AttributeAt(4, 45), 0x70);  // monochrome heading
  EXPECT_EQ(m.Text(8, 46, 22), " Logo + Notes + Files ");
}

}  // namespace
}  // namespace zeb
