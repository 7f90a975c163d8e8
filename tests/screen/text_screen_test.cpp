/*
 * Checks the text-screen layer by running its calls on a TestMachine's console and reading back
 * characters, attribute bytes and the cursor. Rows and columns count from 1 to 25 and 1 to 80, and
 * colour, text and cursor all live in the console, so a test that cares sets colour or position
 * before it writes. The cases run from the colour rule through text output, window scrolling and
 * frames to the box painting, saving and sideways scrolling of screen_kit. Every test builds its
 * own machine, so nothing carries over between them.
 */
#include "screen/text_screen.h"

#include <gtest/gtest.h>

#include "platform/console/screen_kit.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::TestMachine;

TEST(ColourRule, AttributeOfForegroundOnBackground) {
  struct Case {
    int fg, bg;
    uint8_t attribute;
  };
  // The low four bits of fg are the character colour, fg 16 and up sets the blink bit 0x80, and bg
  // keeps its low three bits: 30 on 4 gives 0x0E + 0x40 + 0x80 = 0xCE, and bg 8 becomes 0.
  const Case cases[] = {{8, 7, 0x78}, {7, 8, 0x07}, {0, 3, 0x30}, {31, 0, 0x8F},
                        {30, 4, 0xCE}, {7, 1, 0x17}, {15, 15, 0x7F}, {16, 0, 0x80}};
  for (const Case& c : cases) {
    EXPECT_EQ(ColourAttribute(c.fg, c.bg), c.attribute) << "fg " << c.fg << " bg " << c.bg;
  }
}

TEST(ColourRule, ForegroundAndBackgroundAloneKeepTheOther) {
  TestMachine m("");
  SetColour(m.console, 7, 1);
  SetForeground(m.console, 31);
  EXPECT_EQ(m.console.Attribute(), 0x9F);
  // Background 12 is cut to 4, while the blink bit set by foreground 31 survives: 0x9F becomes
  // 0xCF.
  SetBackground(m.console, 12);
  EXPECT_EQ(m.console.Attribute(), 0xCF);
  // A foreground below 16 clears the blink bit again, so the high digit drops from C to 4.
  SetForeground(m.console, 4);
  EXPECT_EQ(m.console.Attribute(), 0x44);
}

TEST(TextOutput, WritesInTheCurrentColourAndWrapsAfterColumn80) {
  TestMachine m("");
  SetColour(m.console, 4, 3);
  Show(m.console, 3, 78, "ABCDE");
  EXPECT_EQ(m.Text(3, 78, 3), "ABC");
  EXPECT_EQ(m.Text(4, 1, 2), "DE");
  EXPECT_EQ(m.AttributeAt(4, 2), 0x34);
  EXPECT_EQ(m.console.CursorRow(), 4);
  EXPECT_EQ(m.console.CursorCol(), 3);
}

TEST(TextOutput, Bytes28And29MoveTheCursorInsteadOfShowing) {
  TestMachine m("");
  // A lands in column 10, byte 28 skips column 11, B goes to 12, and two bytes 29 step back from
  // 13 to 11 for C. The literals are split because B and C are hex digits and would otherwise join
  // the escape before them.
  Show(m.console, 5, 10, "A\x1C" "B\x1D\x1D" "C");
  EXPECT_EQ(m.Text(5, 10, 3), "ACB");  // C went into the column skipped
  // At the top left corner there is no place to the left, so the cursor stays and X lands in
  // column 1.
  Show(m.console, 1, 1, "\x1D" "X");
  EXPECT_EQ(m.Text(1, 1, 1), "X");
}

TEST(TextOutput, EndingALineOnRow24Or25ScrollsRows1To24) {
  for (const int row : {24, 25}) {
    TestMachine m("");
    Show(m.console, 1, 1, "top");
    Show(m.console, 2, 1, "second");
    Show(m.console, 25, 1, "status");
    Locate(m.console, row, 5);
    EndLine(m.console);
    EXPECT_EQ(m.Text(1, 1, 6), "second") << "row " << row;
    EXPECT_EQ(m.Text(25, 1, 6), "status") << "row " << row;
    EXPECT_EQ(m.console.CursorRow(), 24);
    EXPECT_EQ(m.console.CursorCol(), 1);
  }
}

TEST(TextOutput, BlanksUpToAColumnStartANewLineWhenPastIt) {
  TestMachine m("");
  Show(m.console, 2, 5, "xxxxxxxxxx");
  Locate(m.console, 2, 5);
  BlanksTo(m.console, 9);
  EXPECT_EQ(m.Text(2, 5, 5), "    x");
  EXPECT_EQ(m.console.CursorCol(), 9);
  // The cursor already stands on column 9, which counts as past it: the blanks go on row 3
  // instead.
  BlanksTo(m.console, 9);
  EXPECT_EQ(m.console.CursorRow(), 3);
  EXPECT_EQ(m.console.CursorCol(), 9);
}

TEST(TextOutput, LocateOutsideTheScreenLeavesTheCursor) {
  TestMachine m("");
  Locate(m.console, 7, 7);
  EXPECT_FALSE(Locate(m.console, 26, 1));
  EXPECT_FALSE(Locate(m.console, 1, 81));
  EXPECT_FALSE(Locate(m.console, 0, 5));
  EXPECT_EQ(m.console.CursorRow(), 7);
  EXPECT_EQ(m.console.CursorCol(), 7);
}

TEST(ScrollWindow, NoLinesOrAllLinesBlankTheWholeWindow) {
  // 0 lines, exactly the window's height (rows 5 to 18 are 14) and more than the height must all
  // give the same blank window.
  for (const int lines : {0, 14, 20}) {
    TestMachine m("");
    for (int row = 5; row <= 18; ++row) Show(m.console, row, 1, "text here");
    Locate(m.console, 2, 2);
    ScrollWindow(m.console, 5, 1, 18, 80, lines, ScrollDirection::kUp, 0x70);
    for (int row = 5; row <= 18; ++row) {
      EXPECT_EQ(m.Text(row, 1, 9), "         ") << "lines " << lines << " row " << row;
      EXPECT_EQ(m.AttributeAt(row, 1), 0x70);
    }
    EXPECT_EQ(m.console.CursorRow(), 2);
  }
}

TEST(ScrollWindow, UpAndDownMoveOnlyTheRectangle) {
  TestMachine m("");
  for (int row = 1; row <= 5; ++row) Show(m.console, row, 1, std::string(1, '0' + row) + "abc");
  // Columns 1 and 2 of rows 2 to 4 move down one row: "4a" drops out, row 2 gets blanks, and "bc"
  // to the right stays put.
  ScrollWindow(m.console, 2, 1, 4, 2, 1, ScrollDirection::kDown, 0x30);
  EXPECT_EQ(m.Text(2, 1, 4), "  bc");
  EXPECT_EQ(m.Text(3, 1, 4), "2abc");
  EXPECT_EQ(m.Text(4, 1, 4), "3abc");
  EXPECT_EQ(m.Text(5, 1, 4), "5abc");
  ScrollWindow(m.console, 2, 1, 4, 2, 2, ScrollDirection::kUp, 0x30);
  EXPECT_EQ(m.Text(2, 1, 2), "3a");
  EXPECT_EQ(m.Text(3, 1, 2), "  ");
}

TEST(DrawBox, FramesOfHeightTwoAndWidthTwo) {
  TestMachine m("");
  ProgramState& s = m.State();
  // The arguments after the position are height and width, so rows 8 and 9 hold just the two
  // edges, with no side row between.
  DrawBox(s, 8, 15, 2, 5);
  EXPECT_EQ(m.Text(8, 15, 5), "\xC9\xCD\xCD\xCD\xBB");
  EXPECT_EQ(m.Text(9, 15, 5), "\xC8\xCD\xCD\xCD\xBC");
  DrawBox(s, 12, 30, 4, 2);
  EXPECT_EQ(m.Text(12, 30, 2), "\xC9\xBB");
  EXPECT_EQ(m.Text(13, 30, 2), "\xBA\xBA");
  EXPECT_EQ(m.Text(15, 30, 2), "\xC8\xBC");
}

// The frame leaves the place of its last character, the bottom right
// corner, as the prompt position.
TEST(DrawBox, LeavesItsLastDrawingPositionAsThePromptPosition) {
  TestMachine m("");
  ProgramState& s = m.State();
  // Bottom row 8 + 6 - 1 = 13, right column 33 + 23 - 1 = 55.
  DrawBox(s, 8, 33, 6, 23);
  EXPECT_EQ(s.PromptRow, 13);
  EXPECT_EQ(s.PromptCol, 55);
  EXPECT_EQ(m.Text(13, 55, 1), "\xBC");
}

TEST(ScreenKit, PaintBoxKeepsTheCharacters) {
  TestMachine m("");
  Show(m.console, 4, 9, "hidden");
  PaintBox(m.console, 4, 9, 4, 12, 0x00);
  EXPECT_EQ(m.Text(4, 9, 6), "hidden");
  EXPECT_EQ(m.AttributeAt(4, 12), 0x00);
  EXPECT_EQ(m.AttributeAt(4, 13), 0x07);
}

TEST(ScreenKit, SaveAndRestoreBringBackEveryCellButNotTheCursor) {
  TestMachine m("");
  SetColour(m.console, 14, 1);
  Show(m.console, 10, 10, "saved");
  ScreenBuffer buffer{};
  ScrnSave(m.console, 1, 1, 25, 80, buffer.data());
  const ScreenCells before = m.console.Cells();
  SetColour(m.console, 0, 0);
  ClearScreen(m.console);
  ScrnRest(m.console, 1, 1, 25, 80, buffer.data());
  EXPECT_EQ(m.console.Cells(), before);
  // Clearing homed the cursor, and the restore leaves it there; the current colour also stays 0 on
  // 0.
  EXPECT_EQ(m.console.CursorRow(), 1);
  EXPECT_EQ(m.console.Attribute(), 0x00);
}

TEST(ScreenKit, LScrollOverwritesColumnsLeftOfTheRectangle) {
  TestMachine m("");
  SetColour(m.console, 7, 4);
  Show(m.console, 4, 29, std::string(43, 'x'));
  Show(m.console, 4, 33, "abc");
  // Moving two columns left carries "abc" from column 33 to 31, outside the rectangle's left edge,
  // while columns 70 and 71 are blanked in the colour 7 on 4.
  LScroll(m.console, 4, 33, 14, 71, 2);
  EXPECT_EQ(m.Text(4, 31, 3), "abc");
  EXPECT_EQ(m.Text(4, 70, 2), "  ");
  EXPECT_EQ(m.AttributeAt(4, 71), 0x47);
  EXPECT_EQ(m.Text(4, 29, 2), "xx");
}

TEST(ScreenKit, RScrollMovesRightAndBlanksTheLeftColumns) {
  TestMachine m("");
  Show(m.console, 3, 11, "abcdef");
  RScroll(m.console, 3, 11, 3, 70, 1);
  EXPECT_EQ(m.Text(3, 11, 7), " abcdef");
}

}  // namespace
}  // namespace zeb
