/*
 * Drives MenuPick with scripted keys and checks the box it draws, the place of the highlight bar
 * and the number it returns. Pick sets the colours and the cursor, which fixes the frame's top
 * left corner, and runs the menu through RunWidget, which also comes back when the keys run out
 * before a choice. Entries count from 1, so the string at index 0 is not shown, and Esc returns 0.
 * Tests without a final Enter or Esc look at the menu while it still waits.
 */
#include "screen/menu_pick.h"

#include <gtest/gtest.h>

#include <array>

#include "screen/text_screen.h"
#include "support/test_machine.h"
#include "support/widget_run.h"

namespace zeb {
namespace {

using testing::RunWidget;
using testing::TestMachine;

// The frame's corner. Entry i stands on row kTop + i, and its text starts at kLeft + 1, just
// inside the frame.
constexpr int kTop = 7;
constexpr int kLeft = 60;

/// Ten places, entries 1-8 filled, as the ribbon colour chooser has them.
const std::array<std::string, 11> kColours = {"",         "  Black ", "  Red   ", "  Blue  ",
                                              "  Violet", "  Yellow", "  Orange", "  Green ",
                                              "  Brown ", "",         ""};

/// Runs the menu with the callers' colours (8 on 7) at (kTop, kLeft).
/// Returns the choice, or -1 when it was still waiting.
int Pick(TestMachine& m, const std::string* items, int upper_index, int width) {
  ProgramState& s = m.State();
  s.ScreenFg = 8;
  s.ScreenBg = 7;
  Locate(m.console, kTop, kLeft);
  // Keeps its -1 when RunWidget gives up waiting, because the assignment inside the lambda is then
  // never reached.
  int choice = -1;
  RunWidget([&] { choice = MenuPick(s, items, upper_index, width); });
  return choice;
}

/// The row of the highlight bar (attribute 07h on the entry's first column), or 0.
int BarRow(const TestMachine& m, int entries) {
  int bar = 0;
  for (int row = kTop + 1; row <= kTop + entries; ++row) {
    if (m.AttributeAt(row, kLeft + 1) == 0x07) {
      // The scan goes on after a hit, so a bar that was not erased when the highlight moved is
      // reported as a second one.
      EXPECT_EQ(bar, 0) << "two bars";
      bar = row;
    }
  }
  return bar - kTop;
}

TEST(MenuPick, DrawsTheFrameAndTheEntriesWithTheBarOnTheFirst) {
  TestMachine m("");
  EXPECT_EQ(Pick(m, kColours.data(), 10, 9), -1);
  // Bytes of code page 437 for a double-line frame: C9, BB, C8 and BC are the corners, CD the
  // horizontal line and BA the vertical one.
  EXPECT_EQ(m.Text(kTop, kLeft, 11), "\xC9" + std::string(9, '\xCD') + "\xBB");
  EXPECT_EQ(m.Text(kTop + 1, kLeft, 11), "\xBA  Black  \xBA");
  EXPECT_EQ(m.Text(kTop + 8, kLeft, 11), "\xBA  Brown  \xBA");
  EXPECT_EQ(m.Text(kTop + 9, kLeft, 11), "\xC8" + std::string(9, '\xCD') + "\xBC");
  EXPECT_EQ(m.Text(kTop + 10, kLeft, 11), std::string(11, ' '));  // the empty places are no entries
  for (int col = kLeft; col <= kLeft + 10; ++col) {
    EXPECT_EQ(m.AttributeAt(kTop, col), 0x78);
    EXPECT_EQ(m.AttributeAt(kTop + 2, col), 0x78);
    // The bar fills columns 61 to 69 only; the frame on both sides keeps the menu's colours.
    const bool bar = col > kLeft && col < kLeft + 10;
    EXPECT_EQ(m.AttributeAt(kTop + 1, col), bar ? 0x07 : 0x78) << "column " << col;
  }
  EXPECT_EQ(m.console.Attribute(), 0x78);
}

TEST(MenuPick, KeysMoveTheBarAndWrapAround) {
  struct Case {
    const char* keys;
    int choice;  // -1: still waiting, with the bar on entry `bar`
    int bar;
  };
  // Moves wrap at both ends. In the fifth row the bar goes 1, 2, 1, 8, 7, so Enter returns 7. The
  // bar field is read only where the choice is -1.
  const Case cases[] = {
      {"<Enter>", 1, 0},
      {"<Up><Enter>", 8, 0},
      {"<End><Down><Enter>", 1, 0},
      {"<Down><Down><Down><Enter>", 4, 0},
      {"<Down><Up><Up><Up><Enter>", 7, 0},
      {"<End><Home><Enter>", 1, 0},
      {"<Esc>", 0, 0},
      {"<Down><Down><Esc>", 0, 0},
      {"<Down>", -1, 2},
      {"<Up>", -1, 8},
      {"<Down><Down>", -1, 3},
      // Other keys leave the bar where it is.
      {"<Down>x<Left><Right><Tab><Ins>", -1, 2},
      {"<Down>x<Left><Right><Tab> <Enter>", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestMachine m(c.keys);
    EXPECT_EQ(Pick(m, kColours.data(), 10, 9), c.choice);
    if (c.choice == -1) {
      EXPECT_EQ(BarRow(m, 8), c.bar);
    }
    EXPECT_EQ(m.keyboard.KeysLeft(), 0u);
  }
}

TEST(MenuPick, EntriesAreCutOrPaddedToTheWidth) {
  const std::string items[] = {"never shown", "A much longer entry", "", "Short"};
  TestMachine m("<Down><Down>");
  EXPECT_EQ(Pick(m, items, 3, 6), -1);
  // The literal is split because a hex escape takes in all the hex digits that follow, and the A
  // of the entry is one.
  EXPECT_EQ(m.Text(kTop + 1, kLeft, 8),
            "\xBA"
            "A much\xBA");
  EXPECT_EQ(m.Text(kTop + 2, kLeft, 8), "\xBA      \xBA");
  EXPECT_EQ(m.Text(kTop + 3, kLeft, 8), "\xBAShort \xBA");
  // The bar has the full width on the short entry.
  for (int col = kLeft + 1; col <= kLeft + 6; ++col) EXPECT_EQ(m.AttributeAt(kTop + 3, col), 0x07);
  EXPECT_EQ(m.AttributeAt(kTop + 1, kLeft + 1), 0x78);
}

TEST(MenuPick, AnEmptyEntryBetweenOthersCanBeChosen) {
  const std::string items[] = {"", "First", "", "Third", "", ""};
  TestMachine m("<Down><Enter>");
  // Only the empty places after the last filled entry are dropped. Here that entry is 3, so the
  // frame closes on row kTop + 4, the empty entry 2 can be picked and Up from the first entry
  // lands on 3.
  EXPECT_EQ(Pick(m, items, 5, 7), 2);
  EXPECT_EQ(m.Text(kTop + 4, kLeft, 9), "\xC8" + std::string(7, '\xCD') + "\xBC");
  TestMachine wrap("<Up><Enter>");
  EXPECT_EQ(Pick(wrap, items, 5, 7), 3);
}

TEST(MenuPick, AMenuOfOneEntryKeepsItHighlighted) {
  const std::string items[] = {"", "Only"};
  // With a single entry each move wraps back to it, so Enter still returns 1.
  TestMachine m("<Home><End><Up><Down><Enter>");
  EXPECT_EQ(Pick(m, items, 1, 5), 1);
  EXPECT_EQ(BarRow(m, 1), 1);
}

TEST(MenuPick, FunctionKeysRunWhileItWaitsAndDoNotEndIt) {
  TestMachine m("<Down><F5><F5><Down><Enter>");
  testing::BindStatusWord(m.State(), 5);
  const int runs_before = testing::StatusWordRuns();
  EXPECT_EQ(Pick(m, kColours.data(), 10, 9), 3);
  EXPECT_EQ(testing::StatusWordRuns() - runs_before, 2);
  EXPECT_EQ(m.Text(24, 10, 9), "Sound On ");
  // The handler's colour does not leak into the menu.
  EXPECT_EQ(m.AttributeAt(kTop + 2, kLeft + 1), 0x78);
  EXPECT_EQ(m.AttributeAt(kTop + 3, kLeft + 1), 0x07);
  EXPECT_EQ(m.console.Attribute(), 0x78);
}

TEST(MenuPick, BlackOnBlackBecomesWhiteOnBlack) {
  TestMachine m("");
  ProgramState& s = m.State();
  Locate(m.console, kTop, kLeft);
  // Pick is not used here, since it would set 8 on 7; the colours stay as a new TestMachine has
  // them.
  RunWidget([&] { MenuPick(s, kColours.data(), 10, 9); });
  EXPECT_EQ(s.ScreenFg, 7);
  EXPECT_EQ(m.AttributeAt(kTop, kLeft), 0x07);
  // The bar is the menu's colours turned round, so 0x07 becomes 0x70.
  EXPECT_EQ(m.AttributeAt(kTop + 1, kLeft + 1), 0x70);
}

}  // namespace
}  // namespace zeb
