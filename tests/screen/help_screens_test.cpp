/*
 * Runs the help and information screens on a test machine with scripted keys and compares what
 * they draw, cell by cell, with the expected words and colours. `StartedMachine` queues the keys
 * and paints a window; the screen under test then uses up the keys, and each `<dump>` among them
 * records a snapshot to be examined after the call has returned. The live console is checked last,
 * for whether the earlier screen, colours and cursor are back. Where a screen is restored from a
 * buffer in the program state, the test must fill that buffer with `ScrnSave` before the call.
 * Colours are PC text attributes, background in the high hex digit and foreground in the low one:
 * 0x71 is blue on grey, 0x74 red on grey.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/function_keys.h"
#include "platform/console/screen_kit.h"
#include "screen/help_screens.h"
#include "screen/text_screen.h"
#include "state/event_pump.h"
#include "support/machine_snapshots.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::MachineOptions;
using testing::Snapshot;
using testing::TestMachine;

// Rows and columns count from 1 on a screen of 25 by 80. Blanks at either end of `text` are
// compared like other characters.
struct Placed {
  int row, col;
  std::string text;
};

// A started machine with something on its screen: the cyan window of the
// start screen with text in it.
std::unique_ptr<TestMachine> StartedMachine(const std::string& keys, bool mono = false) {
  MachineOptions options;
  options.keys = keys;
  options.mono = mono;
  auto m = std::make_unique<TestMachine>(std::move(options));
  ProgramState& s = m->StartedState();
  BindFunctionKeys(s);
  // The window covers rows 3 to 19 and columns 11 to 71, which is 61 columns, the width used in
  // the checks for blank rows. `SetColour` then makes black on cyan, 0x30, the current colour as
  // well; later checks of `Attribute()` expect it back.
  PaintBox(m->console, 3, 11, 19, 71, 0x30);
  SetColour(m->console, 0, 3);
  Show(m->console, 10, 33, "Something on the screen");
  return m;
}

// The text is compared over its whole length, but the colour just at its first cell.
void ExpectTexts(const Snapshot& shot, const std::vector<Placed>& texts, int attribute) {
  for (const Placed& t : texts) {
    EXPECT_EQ(shot.Text(t.row, t.col, static_cast<int>(t.text.size())), t.text) << "row " << t.row;
    EXPECT_EQ(shot.Attribute(t.row, t.col), attribute) << t.text;
  }
}

const std::vector<Placed> kPage1 = {
    {5, 18, "This Program produces Labels for 3.5 in. Disks. It"},
    {6, 16, "should work on most Epson FX/LQ compatible printers"},
    {7, 16, "and is set up for Tractor feed Labels with 2, 2 7/8"},
    {8, 16, "or 3 in. between perfs. Budget minded users can use "},
    {9, 16, "8.5 x 11  20# stock (or even 2.75 adding mach. tape)"},
    {10, 16, "and attach the labels with a glue stick."},
};
const std::vector<Placed> kPage2 = {
    {5, 16, "After selecting the Drive of the disk to be labeled,"},
    {6, 16, "choose which style label you want. The logo file,"},
    {7, 16, "MYLOGO.TXT, can be changed but should not be deleted."},
    {9, 16, "If you do not want to enter the disk notes each time"},
    {10, 16, "you run the program for a disk, add the file :"},
    {11, 16, "      THIS350.TXT (your notes) to that disk."},
    {13, 19, "F1-"}, {13, 38, "F5-"}, {14, 19, "F2-"}, {14, 38, "F6-"},
    {15, 19, "F3-"}, {15, 38, "F7-"}, {16, 19, "F4-"}, {16, 38, "F9-"}, {17, 19, "Esc -"},
};
// Kept apart from `kPage2` because the colour differs: on a colour display these are red on grey
// and the rest of the page black, while in monochrome both are 0x70.
const std::vector<Placed> kKeyMeanings = {
    {13, 23, "Help & Info"}, {14, 23, "F-Key Status"}, {15, 23, "Monochrome"},
    {16, 23, "CGA / EGA"}, {13, 43, "Sound Prompts    On/Off"}, {14, 43, "Print Edge Title On/Off"},
    {15, 43, "Sort Disk Files  On/Off"}, {16, 43, "Restart ZEB"},
    {17, 26, "Review / Edit Previous Screen"},
};

TEST(ProgramInfo, BothPagesThenTheDriveMenuScreenAgain) {
  for (const bool mono : {false, true}) {
    SCOPED_TRACE(mono ? "monochrome" : "colour");
    auto m = StartedMachine("<dump>x<dump>yz", mono);
    ProgramState& s = m->State();
    // The screen is saved before the next line writes to it. The final comparison with this buffer
    // therefore fails if `ProgramInfo` leaves its own page up or brings back the screen as it
    // stood on entry.
    ScrnSave(m->console, 1, 1, 25, 80, s.StartScreenBuf.data());
    Show(m->console, 12, 33, "the drive menu");  // not in the saved screen
    ProgramInfo(s);
    const auto shots = testing::MachineSnapshots(*m);
    ASSERT_EQ(shots.size(), 2u);
    ExpectTexts(shots[0], kPage1, mono ? 0x70 : 0x71);
    ExpectTexts(shots[0], {{23, 31, "   Press a key   "}}, 0x74);
    // Row 12 held "the drive menu" from column 33, so 61 blanks here show that the old text was
    // cleared and not just written around.
    EXPECT_EQ(shots[0].Text(12, 11, 61), std::string(61, ' ')) << "the window wiped";
    EXPECT_EQ(shots[0].Attribute(19, 11), 0x70);
    ExpectTexts(shots[1], kPage2, 0x70);
    ExpectTexts(shots[1], kKeyMeanings, mono ? 0x70 : 0x74);
    ExpectTexts(shots[1], {{23, 31, "   Press a key   "}}, 0x74);
    EXPECT_EQ(shots[1].Text(18, 11, 61), std::string(61, ' '));
    // The y that ended page 2 is taken; the z stays for the drive menu.
    EXPECT_EQ(m->console.Cells(), s.StartScreenBuf);
    EXPECT_EQ(m->console.Attribute(), 0x30);
    EXPECT_EQ(WaitKey(s), 'z');
  }
}

// The first F3 falls on page 1 and the second on page 2. If F3 ended a page, the first would bring
// up page 2 before the dump, and keys would be left over at the end. The dump still shows page 1
// in 0x71 because a page already drawn keeps its colours after the switch.
TEST(ProgramInfo, AFunctionKeyDoesNotEndAPage) {
  auto m = StartedMachine("<F3><dump>x<F3>y");
  ProgramState& s = m->State();
  ProgramInfo(s);
  const auto shots = testing::MachineSnapshots(*m);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].Text(23, 10, 10), "Monochrome");
  ExpectTexts(shots[0], kPage1, 0x71);
  EXPECT_EQ(s.ColourDisplay, 1) << "F3 twice";
  EXPECT_EQ(m->keyboard.KeysLeft(), 0u);
}

// Page 2 is drawn after page 1's key, so a display switch made on page 1
// decides its look.
TEST(ProgramInfo, ADisplaySwitchOnPage1DecidesTheLookOfPage2) {
  for (const bool mono : {false, true}) {
    SCOPED_TRACE(mono ? "monochrome to colour" : "colour to monochrome");
    auto m = StartedMachine("<F3>x<dump>y", mono);
    ProgramState& s = m->State();
    s.ScreenFg = 8;  // as the drive menu leaves them: the toggle goes back to these
    s.ScreenBg = 7;
    ProgramInfo(s);
    const auto shots = testing::MachineSnapshots(*m);
    ASSERT_EQ(shots.size(), 1u);
    ExpectTexts(shots[0], kPage2, 0x70);
    // The colours are the reverse of those in the test without a switch: a machine started in
    // monochrome has changed to colour by now, so it shows red. The page's other text is 0x70
    // either way and could not tell the two apart.
    ExpectTexts(shots[0], kKeyMeanings, mono ? 0x74 : 0x70);
  }
}

TEST(FilesView, MarkersStandOnTheLastFileRowOfEachKindForEveryStock) {
  // One list for each stock, from stock 1 at index 0, with the rows in the order of the four
  // markers checked below. For stock 2 the marker "Logo and Files" stands on row 7.
  const std::vector<int> rows_by_stock[] = {{4, 9, 11, 16}, {4, 7, 9, 14}, {13, 17, 19, 23}, {13, 17, 19, 23}};
  for (int stock = 1; stock <= 4; ++stock) {
    SCOPED_TRACE("stock " + std::to_string(stock));
    auto m = StartedMachine("<dump>x");
    ProgramState& s = m->State();
    s.LabelStock = stock;
    // `FileLine` is used from index 1, so the index is also the screen row. Each line is padded to
    // 42 characters, and since the whole line is compared, the padding must reach the screen too,
    // in columns 35 to 76.
    for (int line = 1; line <= 24; ++line) {
      s.FileLine[line] = "FILE" + std::to_string(line) + ".TXT";
      s.FileLine[line].resize(42, ' ');
    }
    ScrnSave(m->console, 1, 1, 25, 80, s.ScanScreenBuf.data());
    FilesView(s);
    const auto shots = testing::MachineSnapshots(*m);
    ASSERT_EQ(shots.size(), 1u);
    const Snapshot& shot = shots[0];
    const std::vector<int>& rows = rows_by_stock[stock - 1];
    ExpectTexts(shot,
                {{rows[0], 6, "Logo, Notes & Files_________"}, {rows[1], 9, "Logo and Files___________"},
                 {rows[2], 12, "Notes and Files_______"}, {rows[3], 15, "Files only_________"},
                 {25, 33, "PRESS any Key"}},
                0x31);
    // The markers start further right one after another, but their underscores all end in column
    // 33. Column 34 stays blank before the file lines, which begin in column 35.
    for (int row : rows) EXPECT_EQ(shot.Text(row, 33, 2), "_ ") << "ends at column 33, row " << row;
    ExpectTexts(shot, {{1, 6, " Files shown on the Label: "}}, 0x17);
    for (int line = 1; line <= 24; ++line) ExpectTexts(shot, {{line, 35, s.FileLine[line]}}, 0x70);
    EXPECT_EQ(shot.Attribute(3, 1), 0x31) << "the screen in blue on cyan";
    EXPECT_EQ(m->console.Cells(), s.ScanScreenBuf);
    EXPECT_EQ(m->console.Attribute(), 0x30);
  }
}

// Markers and key prompt turn light grey on black, while the heading keeps the 0x17 it has in
// colour.
TEST(FilesView, MonochromeLook) {
  auto m = StartedMachine("<dump>x", true);
  ProgramState& s = m->State();
  s.LabelStock = 1;
  FilesView(s);
  const auto shots = testing::MachineSnapshots(*m);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].Attribute(4, 6), 0x07);
  EXPECT_EQ(shots[0].Attribute(25, 33), 0x07);
  EXPECT_EQ(shots[0].Attribute(1, 6), 0x17);
}

// Indexed by `HelpContext` - 1, with six lines to a page. The second and third pages differ in
// their opening lines and in where Esc leads, so a mix-up of the two shows up there.
const std::vector<std::string> kHelpLines[4] = {
    {"The starting title is the Disk Volume Label from", "the disk being read. You are limited to eighteen",
     "characters. The label can be edited or accepted ", "as is. Enter or the cursor down will end entry.",
     "Alt-C will clear the entry & Alt-R restores it", "     Esc takes you back to label type menu"},
    {" If there is the file, THIS350.TXT, on the disk,", " the library code shown is from that file. This",
     " will NOT alter that file, only the label print.", " Enter or the cursor down will end line entry.",
     " Alt-C will clear the line & Alt-R restores it", "     Esc takes you back to label type menu"},
    {" If there is the file, THIS350.TXT, on the disk,", " the lines shown are from that file. This program",
     " will NOT alter that file, only the label print.", " Enter or the cursor down will end line entry.",
     " Alt-C will clear the line & Alt-R restores it", "      Esc takes you to Edit title entry"},
    {"PLEASE make sure your printer is turned on and", "the labels are lined up properly in the printer.",
     "The Esc key will terminate printing between labels.", "Any delay will be because of your printer buffer.",
     "F8 forwards the labels in the printer one line.", "   (Only works with flashing prompt on)"},
};

TEST(ContextHelp, EachPageOverTheStageAndTheStageGoesOnUntouched) {
  for (int context = 1; context <= 4; ++context) {
    for (const bool mono : {false, true}) {
      SCOPED_TRACE("help " + std::to_string(context) + (mono ? ", monochrome" : ""));
      auto m = StartedMachine("<F1><dump>xz", mono);
      ProgramState& s = m->State();
      // `ContextHelp` is not called directly: it is bound to F1 and runs from inside `WaitKey`, as
      // it would while a stage waits for input.
      BindKey(s, 1, ContextHelp);
      EnableKey(s, 1, true);
      s.HelpContext = context;
      // The prompt's place and the real cursor are both set to row 10, column 40, where the cursor
      // must stand again once the help has closed.
      s.PromptRow = 10;
      s.PromptCol = 40;
      Locate(m->console, 10, 40);
      const ScreenCells before = m->console.Cells();
      // The stage waits for a key; F1 opens the help, x ends it and is not
      // passed on; the stage then reads z.
      EXPECT_EQ(WaitKey(s), 'z');
      const auto shots = testing::MachineSnapshots(*m);
      ASSERT_EQ(shots.size(), 1u);
      std::vector<Placed> lines;
      // The lines stand on every second row: k = 1 gives row 6 and k = 6 gives row 16.
      for (int k = 1; k <= 6; ++k) lines.push_back({4 + 2 * k, 17, kHelpLines[context - 1][k - 1]});
      ExpectTexts(shots[0], lines, mono ? 0x70 : 0x71);
      ExpectTexts(shots[0], {{23, 31, "   Press a key   "}}, 0x74);
      EXPECT_FALSE(shots[0].cursor_shown);
      EXPECT_EQ(shots[0].Text(3, 11, 61), std::string(61, ' '));
      EXPECT_EQ(m->console.Cells(), before) << "the screen exactly as before";
      EXPECT_EQ(m->console.CursorRow(), 10);
      EXPECT_EQ(m->console.CursorCol(), 40);
      EXPECT_TRUE(m->console.CursorShown());
      EXPECT_EQ(m->console.Attribute(), 0x30);
    }
  }
}

TEST(Wipes, InBlanksTheWindowInGreyAndOutInCyanLeavingTheRestAlone) {
  auto m = StartedMachine("");
  ProgramState& s = m->State();
  Show(m->console, 2, 11, "outside");
  WipeIn(s);
  EXPECT_EQ(m->Text(2, 11, 7), "outside");
  for (int row = 3; row <= 19; ++row) {
    EXPECT_EQ(m->Text(row, 11, 61), std::string(61, ' '));
    EXPECT_EQ(m->AttributeAt(row, 11), 0x70);
    EXPECT_EQ(m->AttributeAt(row, 71), 0x70);
    // Column 72 is the first one right of the window; its 0x17 shows that the wipe stopped at
    // column 71.
    EXPECT_EQ(m->AttributeAt(row, 72), 0x17);
  }
  // `WipeIn` has left the window blank, so fresh text is needed for the check that `WipeOut`
  // clears characters and does not just recolour the cells.
  Show(m->console, 3, 20, "top line");
  WipeOut(s);
  for (int row = 3; row <= 19; ++row) {
    EXPECT_EQ(m->Text(row, 11, 61), std::string(61, ' '));
    EXPECT_EQ(m->AttributeAt(row, 40), 0x30);
  }
  EXPECT_TRUE(testing::TraceLinesAfter(*m, 1).empty()) << "no pause between the steps";
}

}  // namespace
}  // namespace zeb
