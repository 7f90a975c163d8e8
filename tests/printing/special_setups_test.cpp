/*
 * Plays key scripts into the dialogue that chooses the rule characters and, for printer model 2,
 * the three print colours with a confirmation. Machine prepares the state and saves the start
 * screen before the dialogue runs. The tests then compare the answers left in ProgramState, the
 * sounds and waits in the trace, and the screens captured where <dump> stands in the script.
 * Colours are kept as 0 to 7, while PickColour returns 1 to 8 and uses 0 for Esc.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/function_keys.h"
#include "platform/console/screen_kit.h"
#include "printing/special_setups.h"
#include "screen/text_screen.h"
#include "support/machine_snapshots.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::MachineOptions;
using testing::TestMachine;

// A machine at the drive menu: the start screen saved, the dialogue about
// to be entered.
struct Machine {
  Machine(const std::string& keys, int printer_model, bool mono = false) {
    MachineOptions options;
    options.keys = keys;
    options.mono = mono;
    m = std::make_unique<TestMachine>(std::move(options));
    ProgramState& s = m->StartedState();
    BindFunctionKeys(s);
    s.PrinterModel = printer_model;
    SetColour(m->console, 0, 3);
    Show(m->console, 6, 36, "Turn printer ON");
    ScrnSave(m->console, 1, 1, kScreenRows, kScreenCols, s.StartScreenBuf.data());
    // Taken last, so that Trace() returns only what the dialogue adds and not the lines written
    // while setting up.
    skip = testing::TraceLines(*m).size();
  }
  ProgramState& s() { return m->State(); }
  std::vector<std::string> Trace() const { return testing::TraceLinesAfter(*m, skip); }
  std::unique_ptr<TestMachine> m;
  size_t skip = 0;
};

TEST(SpecialSetups, FxPrinterAsksOnlyAboutTheGraphics) {
  struct Case {
    const char* keys;
    const char* hline;
    const char* vline;
  };
  // Enter accepts the N on offer, so it gives the same plain characters as n; y gives the code
  // page 437 line characters 0xC4 and 0xB3.
  const Case cases[] = {{"n", "-", "|"}, {"y", "\xC4", "\xB3"}, {"<Enter>", "-", "|"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Machine machine(c.keys, 1);
    ProgramState& s = machine.s();
    s.SoundOn = 1;
    SpecialSetupsDialogue(s);
    EXPECT_EQ(s.HLine, c.hline);
    EXPECT_EQ(s.VLine, c.vline);
    // One click means one question. Model 1 ends here with a wait and the start screen restored,
    // whereas model 2 goes on to the colours without that wait.
    EXPECT_EQ(machine.Trace(), (std::vector<std::string>{"tone 2500 0.5", "tone 55 2", "wait 1"}));
    EXPECT_EQ(machine.m->console.Cells(), s.StartScreenBuf) << "the start screen is back";
    EXPECT_EQ(machine.m->keyboard.KeysLeft(), 0u);
  }
}

TEST(SpecialSetups, GraphicsQuestionOnItsScreen) {
  for (const bool mono : {false, true}) {
    Machine machine("<dump>y", 1, mono);
    SpecialSetupsDialogue(machine.s());
    const auto shots = testing::MachineSnapshots(*machine.m);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].Text(6, 16, 43), "Does your printer do the extended graphics?");
    EXPECT_EQ(shots[0].Attribute(6, 16), mono ? 0x70 : 0x71);
    EXPECT_EQ(shots[0].Text(6, 60, 1), "N");
    EXPECT_EQ(shots[0].cursor_row, 6);
    EXPECT_EQ(shots[0].cursor_col, 60);
    // 61 columns from 11 end at column 71, the same right edge that the attribute check on row 19
    // probes.
    EXPECT_EQ(shots[0].Text(3, 11, 61), std::string(61, ' ')) << "the window wiped";
    EXPECT_EQ(shots[0].Attribute(19, 71), 0x70);
  }
}

TEST(SpecialSetups, StepBackOrEscAtEitherQuestionReturnsKeepingWhatWasAnswered) {
  struct Case {
    const char* name;
    const char* keys;
    int logo, title, body;
    const char* hline;
  };
  // A list opens on its first colour, not where the previous one was left: Down gives 1 for the
  // logo, then two Downs give 2 for the title. Esc at the graphics question leaves HLine at its
  // starting 0xC4.
  const Case cases[] = {
      {"Esc at the graphics question", "<Esc>", 0, 0, 0, "\xC4"},
      {"Up at the graphics question", "<Up>", 0, 0, 0, "\xC4"},
      {"Esc at the confirmation keeps the colours", "n<Down><Enter><Down><Down><Enter><Enter><Esc>", 1, 2, 0, "-"},
      {"Shift-Tab at the confirmation", "n<End><Enter><Enter><Enter><S-Tab>", 7, 0, 0, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine machine(c.keys, 2);
    ProgramState& s = machine.s();
    SpecialSetupsDialogue(s);
    EXPECT_EQ(s.LogoColour, c.logo);
    EXPECT_EQ(s.TitleColour, c.title);
    EXPECT_EQ(s.BodyColour, c.body);
    EXPECT_EQ(s.HLine, c.hline);
    EXPECT_EQ(machine.m->keyboard.KeysLeft(), 0u);
  }
}

TEST(SpecialSetups, LqPrinterColoursRedBlueBlackConfirmed) {
  Machine machine("y<Down><Enter><Down><Down><Enter><dump><Enter><dump>y", 2);
  ProgramState& s = machine.s();
  s.SoundOn = 1;
  SpecialSetupsDialogue(s);
  EXPECT_EQ(s.HLine, "\xC4");
  EXPECT_EQ(s.LogoColour, 1);
  EXPECT_EQ(s.TitleColour, 2);
  EXPECT_EQ(s.BodyColour, 0);
  // The first two tones belong to the graphics question and the other three to the colour round;
  // the Y at the confirmation adds none.
  EXPECT_EQ(machine.Trace(), (std::vector<std::string>{"tone 2500 0.5", "tone 55 2", "tone 2500 0.5",
                                                       "tone 2500 0.5", "tone 2500 0.5"}));
  const auto shots = testing::MachineSnapshots(*machine.m);
  ASSERT_EQ(shots.size(), 2u);
  // The body colour's list waits beside its question, the arrow pointing at it.
  const testing::Snapshot& list = shots[0];
  EXPECT_EQ(list.Text(8, 16, 30), "What color print for the logo?");
  EXPECT_EQ(list.Text(8, 50, 8), " Red    ");
  // The chosen name is shown in its own colour, here foreground 4 on background 7.
  EXPECT_EQ(list.Attribute(8, 50), 0x74);
  EXPECT_EQ(list.Text(10, 50, 8), " Blue   ");
  EXPECT_EQ(list.Text(12, 16, 30), "What color print for the rest?");
  EXPECT_EQ(list.Attribute(12, 16), 0x71);
  EXPECT_EQ(list.Text(12, 58, 2), "<═");
  EXPECT_EQ(list.Attribute(12, 58), 0x78);
  EXPECT_EQ(list.Text(7, 60, 11), "╔═════════╗");
  EXPECT_EQ(list.Text(8, 61, 9), "  Black  ");
  EXPECT_EQ(list.Attribute(8, 61), 0x07) << "the bar on the first colour";
  // The eight colours fill rows 8 to 15, one row each, so the last sits seven rows below the first
  // whichever question the list serves.
  EXPECT_EQ(list.Text(15, 61, 9), "  Brown  ");
  EXPECT_EQ(list.Text(10, 58, 2), "  ") << "the earlier lists and arrows are gone";
  // The confirmation.
  const testing::Snapshot& confirm = shots[1];
  EXPECT_EQ(confirm.Text(12, 50, 8), " Black  ");
  EXPECT_EQ(confirm.Text(16, 16, 35), "Are the colors shown what you want?");
  EXPECT_EQ(confirm.Attribute(16, 16), 0x70);
  EXPECT_EQ(confirm.Text(16, 56, 1), "Y");
  EXPECT_EQ(confirm.cursor_row, 16);
  EXPECT_EQ(confirm.cursor_col, 56);
  EXPECT_EQ(confirm.Text(7, 58, 14), std::string(14, ' '));
  // The answered window is still on the screen when the dialogue returns; for this model the start
  // screen is not put back after a Y.
  EXPECT_EQ(machine.m->Text(16, 56, 1), "Y");
  EXPECT_EQ(machine.m->AttributeAt(16, 56), 0x78);
}

TEST(SpecialSetups, NAtTheConfirmationAsksTheThreeColoursAgain) {
  Machine machine("y<Enter><Enter><Enter>n<dump><Down><Enter><Down><Enter><Down><Enter>y", 2);
  ProgramState& s = machine.s();
  s.SoundOn = 1;
  SpecialSetupsDialogue(s);
  EXPECT_EQ(s.LogoColour, 1);
  EXPECT_EQ(s.TitleColour, 1);
  EXPECT_EQ(s.BodyColour, 1);
  const std::vector<std::string> trace = machine.Trace();
  ASSERT_GE(trace.size(), 6u);
  // Entries 0 to 4 are the sounds of the graphics question and the first colour round, so index 5
  // is the first one after the n. The size check above keeps this index in range.
  EXPECT_EQ(trace[5], "tone 255 1") << "the N";
  const auto shots = testing::MachineSnapshots(*machine.m);
  ASSERT_EQ(shots.size(), 1u);
  // Asked over the earlier answers, which stay until overwritten.
  EXPECT_EQ(shots[0].Text(10, 50, 8), " Black  ");
  EXPECT_EQ(shots[0].Text(12, 50, 8), " Black  ");
  EXPECT_EQ(shots[0].Text(16, 56, 1), "N");
  EXPECT_EQ(machine.m->Text(12, 50, 8), " Red    ");
}

TEST(SpecialSetups, EscInAColourListKeepsTheColourChosenBefore) {
  // No colour outside 0-7 can come of it: the printer never gets a colour
  // command without a valid colour byte.
  Machine machine("y<Esc><dump><Down><Down><Enter><Esc>y", 2);
  ProgramState& s = machine.s();
  // Values other than 0 are seeded so that a kept colour can be told from a reset one. Esc in a
  // list only moves on to the next question, unlike Esc at the yes/no questions, which ends the
  // dialogue: the script still reaches the title list and the final y.
  s.LogoColour = 5;
  s.BodyColour = 6;
  SpecialSetupsDialogue(s);
  EXPECT_EQ(s.LogoColour, 5);
  EXPECT_EQ(s.TitleColour, 2);
  EXPECT_EQ(s.BodyColour, 6);
  const auto shots = testing::MachineSnapshots(*machine.m);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].Text(8, 50, 8), " Orange ") << "the colour kept is the one shown";
  EXPECT_EQ(shots[0].Text(8, 58, 2), "<═") << "the list and arrow stay after Esc";
  EXPECT_EQ(machine.m->Text(12, 50, 8), " Green  ");
}

TEST(SpecialSetups, PickColourGivesTheChoiceAndItsName) {
  // Up on the first entry wraps to the eighth, and End followed by Up gives the seventh. Esc
  // returns 0 and must leave the name as it was.
  const std::pair<const char*, int> picks[] = {{"<Enter>", 1}, {"<Up><Enter>", 8}, {"<End><Up><Enter>", 7},
                                               {"<Esc>", 0}};
  // In colour order, so entry choice - 1 matches the stored colour. Each is padded to eight cells,
  // which lets a short name cover a longer one completely.
  const char* names[] = {" Black  ", " Red    ", " Blue   ", " Violet ",
                         " Yellow ", " Orange ", " Green  ", " Brown  "};
  for (auto [keys, choice] : picks) {
    SCOPED_TRACE(keys);
    Machine machine(keys, 2);
    std::string name = "before";
    EXPECT_EQ(PickColour(machine.s(), 10, name), choice);
    EXPECT_EQ(name, choice ? names[choice - 1] : "before");
    // The screen colours are left at 8 on 7, attribute 0x78, after Esc as well as after a choice.
    EXPECT_EQ(machine.s().ScreenFg, 8);
    EXPECT_EQ(machine.s().ScreenBg, 7);
  }
}

}  // namespace
}  // namespace zeb
