/*
 * Draws full-screen or windowed text from fixed tables, waits for a key and then puts the earlier
 * screen back from a buffer. ProgramInfo and ContextHelp share a window that WipeIn opens and
 * WipeOut closes, while FilesView clears the whole screen. ProgramInfo and FilesView only read
 * StartScreenBuf and ScanScreenBuf, so these must be filled before the call; ContextHelp saves the
 * screen itself.
 */
#include "screen/help_screens.h"

#include <array>
#include <string_view>

#include "platform/console/screen_kit.h"
#include "screen/text_screen.h"
#include "state/error_trap.h"
#include "state/event_pump.h"

namespace zeb {

namespace {

constexpr int kWindowTop = 3, kWindowLeft = 11, kWindowBottom = 19, kWindowRight = 71;
// 19 - 3 + 1 = 17 rows, which is also the number of one-line scrolls that clear the whole window.
constexpr int kWindowRows = kWindowBottom - kWindowTop + 1;

// One line of text and the screen cell where it starts. The view points at a string literal, so it
// stays valid for the whole run.
struct PlacedText {
  int row;
  int col;
  std::string_view text;
};

constexpr PlacedText kInfoPage1[] = {
    {5, 18, "This Program produces Labels for 3.5 in. Disks. It"},
    {6, 16, "should work on most Epson FX/LQ compatible printers"},
    {7, 16, "and is set up for Tractor feed Labels with 2, 2 7/8"},
    {8, 16, "or 3 in. between perfs. Budget minded users can use "},
    {9, 16, "8.5 x 11  20# stock (or even 2.75 adding mach. tape)"},
    {10, 16, "and attach the labels with a glue stick."},
};

// The key lines in rows 13 to 16 hold blanks between the two key names, and kInfoKeyMeanings is
// written over them. This table must therefore be drawn first, or its blanks would wipe out the
// meanings.
constexpr PlacedText kInfoPage2[] = {
    {5, 16, "After selecting the Drive of the disk to be labeled,"},
    {6, 16, "choose which style label you want. The logo file,"},
    {7, 16, "MYLOGO.TXT, can be changed but should not be deleted."},
    {9, 16, "If you do not want to enter the disk notes each time"},
    {10, 16, "you run the program for a disk, add the file :"},
    {11, 16, "      THIS350.TXT (your notes) to that disk."},
    {17, 19, "Esc -"},
    {13, 19, "F1-                F5-"},
    {14, 19, "F2-                F6-"},
    {15, 19, "F3-                F7-"},
    {16, 19, "F4-                F9-"},
};

constexpr PlacedText kInfoKeyMeanings[] = {
    {13, 23, "Help & Info"},
    {14, 23, "F-Key Status"},
    {15, 23, "Monochrome"},
    {16, 23, "CGA / EGA"},
    {13, 43, "Sound Prompts    On/Off"},
    {14, 43, "Print Edge Title On/Off"},
    {15, 43, "Sort Disk Files  On/Off"},
    {16, 43, "Restart ZEB"},
    {17, 26, "Review / Edit Previous Screen"},
};

// The help pages by HelpContext 1-4: title, library code, notes, printing.
constexpr std::array<std::array<std::string_view, 6>, 4> kHelpPages = {{
    {"The starting title is the Disk Volume Label from",
     "the disk being read. You are limited to eighteen",
     "characters. The label can be edited or accepted ",
     "as is. Enter or the cursor down will end entry.",
     "Alt-C will clear the entry & Alt-R restores it",
     "     Esc takes you back to label type menu"},
    {" If there is the file, THIS350.TXT, on the disk,",
     " the library code shown is from that file. This",
     " will NOT alter that file, only the label print.",
     " Enter or the cursor down will end line entry.",
     " Alt-C will clear the line & Alt-R restores it",
     "     Esc takes you back to label type menu"},
    {" If there is the file, THIS350.TXT, on the disk,",
     " the lines shown are from that file. This program",
     " will NOT alter that file, only the label print.",
     " Enter or the cursor down will end line entry.",
     " Alt-C will clear the line & Alt-R restores it",
     "      Esc takes you to Edit title entry"},
    {"PLEASE make sure your printer is turned on and",
     "the labels are lined up properly in the printer.",
     "The Esc key will terminate printing between labels.",
     "Any delay will be because of your printer buffer.",
     "F8 forwards the labels in the printer one line.",
     "   (Only works with flashing prompt on)"},
}};

// The marker of each content kind that prints files: which kind, where it
// starts, its text; each ends at column 33, beside the file list.
struct Marker {
  // Also the second index into FileRowTable, which gives the row of the marker.
  int kind;
  int col;
  std::string_view text;
};
// The start column follows from the length: 28 characters from column 6 end at 6 + 28 - 1 = 33. A
// changed text needs a new column.
constexpr Marker kMarkers[] = {
    {1, 6, "Logo, Notes & Files_________"},
    {3, 9, "Logo and Files___________"},
    {4, 12, "Notes and Files_______"},
    {5, 15, "Files only_________"},
};

void ShowLines(Console& con, const PlacedText* lines, size_t count) {
  for (size_t i = 0; i < count; ++i) ShowLine(con, lines[i].row, lines[i].col, lines[i].text);
}

// N comes from the array itself, so a line added to a table is shown without a count to update.
template <size_t N>
void ShowLines(Console& con, const PlacedText (&lines)[N]) {
  ShowLines(con, lines, N);
}

// Leaves the foreground at 4, so a caller that goes on writing has to set its own colour.
void PressAKey(Console& con) {
  SetForeground(con, 4);
  Show(con, 23, 31, "   Press a key   ");
}

// Writes all rows and columns, so the buffer must hold a full screen and not just the window.
void RestoreScreen(ProgramState& s, const ScreenBuffer& buffer) {
  ScrnRest(s.pf.console, 1, 1, kScreenRows, kScreenCols, buffer.data());
}

}  // namespace

void WipeIn(ProgramState& s, bool cursor_at_top) {
  Console& con = s.pf.console;
  // Each scroll opens one blank line at the top and pushes the rest down, so after step n the top
  // n rows are blank.
  for (int i = 0; i < kWindowRows; ++i) {
    ScrollWindow(con, kWindowTop, kWindowLeft, kWindowBottom, kWindowRight, 1, ScrollDirection::kDown,
                 0x70);
    if (cursor_at_top) {
      Locate(con, 3, 31);
      con.ShowCursor(true);
    }
  }
}

// The counterpart of WipeIn, blanking from the bottom row upwards. It does not bring back what lay
// under the window; the callers do that with RestoreScreen.
void WipeOut(ProgramState& s) {
  for (int i = 0; i < kWindowRows; ++i) {
    ScrollWindow(s.pf.console, kWindowTop, kWindowLeft, kWindowBottom, kWindowRight, 1,
                 ScrollDirection::kUp, 0x30);
  }
}

void ProgramInfo(ProgramState& s) {
  const ShownScreen shown(s, "the program information");
  Console& con = s.pf.console;
  // Each page takes its look from the display scheme in force when it is
  // drawn: F3 on page 1 decides the look of page 2.
  SetColour(con, s.ColourDisplay == 0 ? 0 : 1, 7);
  WipeIn(s);
  ShowLines(con, kInfoPage1);
  PressAKey(con);
  WaitKey(s);

  // Rows 5 to 18 are 14 rows, so a scroll by 14 blanks them all at once, removing the text of page
  // 1 while the window stays open.
  ScrollWindow(con, 5, kWindowLeft, 18, kWindowRight, 14, ScrollDirection::kDown, 0x70);
  SetForeground(con, 0);
  ShowLines(con, kInfoPage2);
  SetForeground(con, s.ColourDisplay == 0 ? 0 : 4);
  ShowLines(con, kInfoKeyMeanings);

  WaitUntilKeyWaiting(s);
  WipeOut(s);
  // Comes after the wipe so that keys pressed during it are dropped as well and do not act on the
  // screen that returns.
  DiscardKeys(s);
  SetColour(con, 0, 3);
  RestoreScreen(s, s.StartScreenBuf);
}

void FilesView(ProgramState& s) {
  const ShownScreen shown(s, "the view of the files");
  Console& con = s.pf.console;
  if (s.ColourDisplay == 0) SetColour(con, 7, 0); else SetColour(con, 1, 3);
  ClearScreen(con);
  for (const Marker& marker : kMarkers) {
    // The table is read only for a LabelStock of 1 to 4; any other value gives row 0. A row below
    // 1 means that this stock gets no marker of that kind.
    const int row = s.LabelStock >= 1 && s.LabelStock <= 4 ? s.FileRowTable[s.LabelStock][marker.kind] : 0;
    if (row < 1) continue;
    if (marker.kind == 5) {
      Show(con, row, marker.col, marker.text);
    } else {
      ShowLine(con, row, marker.col, marker.text);
    }
  }
  Show(con, 25, 33, "PRESS any Key");
  SetColour(con, 7, 1);
  ShowLine(con, 1, 6, " Files shown on the Label: ");
  SetColour(con, 0, 7);
  // FileLine is read from index 1, so that line n stands in row n. Column 35 leaves a gap after
  // the markers, which end at 33, and row 25 stays free for the key prompt.
  for (int line = 1; line <= 24; ++line) Show(con, line, 35, s.FileLine[line]);
  WaitKey(s);
  SetColour(con, 7, 1);
  ClearScreen(con);
  SetColour(con, 0, 3);
  RestoreScreen(s, s.ScanScreenBuf);
}

void ContextHelp(ProgramState& s) {
  const ShownScreen shown(s, "the help screen");
  Console& con = s.pf.console;
  // Must come before WipeIn, which destroys what is under the window.
  ScrnSave(con, 1, 1, kScreenRows, kScreenCols, s.HelpScreenBuf.data());
  SetColour(con, s.ColourDisplay == 0 ? 0 : 1, 7);
  WipeIn(s, true);
  con.ShowCursor(false);
  // Any other HelpContext leaves the window empty but for the key prompt, and the page table is
  // not read out of range.
  if (s.HelpContext >= 1 && s.HelpContext <= 4) {
    const auto& page = kHelpPages[s.HelpContext - 1];
    // The six lines stand on every second row: k = 1 gives row 6 and k = 6 gives row 16, inside
    // the window's rows 3 to 19.
    for (int k = 1; k <= 6; ++k) ShowLine(con, 4 + 2 * k, 17, page[k - 1]);
  }
  PressAKey(con);
  WaitUntilKeyWaiting(s);
  WipeOut(s);
  RestoreScreen(s, s.HelpScreenBuf);
  DiscardKeys(s);
  SetColour(con, 0, 3);
  // The cursor goes back to where the interrupted prompt had it; a position that Locate refuses is
  // raised as an illegal call.
  if (!Locate(con, s.PromptRow, s.PromptCol)) ErrorTrap(s, kErrorIllegalCall);
  con.ShowCursor(true);
}

}  // namespace zeb
