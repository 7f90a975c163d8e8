#include "printing/job_menus.h"

#include "platform/console/screen_kit.h"
#include "screen/menu_pick.h"
#include "screen/text_screen.h"
#include "state/event_pump.h"
#include "state/program_exit.h"

namespace zeb {

namespace {

constexpr auto kUp = ScrollDirection::kUp;

// The three heading lines: black on white on a monochrome display, where
// red on white would not show, else red on white.
void HeadingColour(ProgramState& s) {
  if (s.ColourDisplay == 0) {
    SetColour(s.pf.console, 0, 7);
  } else {
    SetColour(s.pf.console, 4, 7);
  }
}

// The menu body's colours, which MenuPick draws in.
void MenuBodyColour(ProgramState& s) {
  s.ScreenFg = 8;
  s.ScreenBg = 7;
  SetColour(s.pf.console, 8, 7);
}

// The bottom hint line, without a line end (row 25 must not scroll).
void BottomHint(ProgramState& s, const char* hint) {
  SetColour(s.pf.console, 14, 1);
  Show(s.pf.console, 25, 31, hint);
}

// The chosen item, redrawn in white on red with one space after it.
void HighlightChoice(ProgramState& s, int row, int col, const std::string& item) {
  SetColour(s.pf.console, 7, 4);
  Show(s.pf.console, row, col, item + " ");
}

bool IsDriveLetter(const std::string& preset, char upper) {
  return preset.size() == 1 && (preset[0] == upper || preset[0] == upper + ('a' - 'A'));
}

}  // namespace

void StockMenu(ProgramState& s) {
  Console& con = s.pf.console;
  Click(s);
  PaintBox(con, 6, 13, 14, 32, 0x00);
  con.ShowCursor(false);
  if (s.ColourDisplay == 0) {
    SetColour(con, 7, 0);
  } else {
    SetColour(con, 0, 3);
  }
  Show(con, 18, 14, "ZEB  - Labels for 3.5 in. disks");
  HeadingColour(s);
  Show(con, 5, 15, " Use CURSOR & ENTER ");
  Show(con, 6, 15, "   Keys to Select   ");
  Show(con, 7, 15, "   Desired  Label   ");
  BottomHint(s, "Press Esc to Quit");
  MenuBodyColour(s);
  if (s.PresetStock >= 1 && s.PresetStock <= 4) {
    // A preselected stock shows only the empty frame under its highlight.
    s.LabelStock = s.PresetStock;
    ScrollWindow(con, 8, 15, 13, 34, 6, kUp, 0x70);
    DrawBox(s, 8, 15, 6, 20);
  } else {
    Locate(con, 8, 15);
    s.LabelStock = MenuPick(s, s.StockName.data(), 4, 18);
  }
  s.PresetStock = 0;
  if (s.LabelStock == 0) {
    Show(con, 23, 27, "   Escape was pressed    ");
    Pause(s, 0.5);
    RunQuitSequence(s);
  }
  HighlightChoice(s, s.LabelStock + 8, 16, s.StockName[s.LabelStock]);
  // The slide-away: the panel scrolls off into the window's cyan.
  ScrollWindow(con, 4, 11, 14, 41, 4, kUp, 0x30);
  ScrollWindow(con, 4, 36, 14, 41, 4, kUp, 0x30);
  ScrollWindow(con, 6, 42, 17, 71, 11, kUp, 0x30);
  SetColour(con, 0, 3);
  Show(con, 4, 13, "  ");
}

void DriveMenu(ProgramState& s) {
  Console& con = s.pf.console;
  if (s.ColourDisplay != 0) {
    PaintBox(con, 6, 31, 10, 51, 0x00);
    PaintBox(con, 11, 29, 14, 51, 0x00);
  }
  Click(s);
  con.ShowCursor(false);
  HeadingColour(s);
  Show(con, 5, 33, "  Use CURSOR & ENTER   ");
  Show(con, 6, 33, "    Keys to Select     ");
  Show(con, 7, 33, "    Desired  Drive     ");
  BottomHint(s, "Press F10 to Quit");
  MenuBodyColour(s);
  ScrollWindow(con, 8, 33, 13, 55, 6, kUp, 0x70);
  DrawBox(s, 8, 33, 6, 23);
  if (IsDriveLetter(s.PresetDrive, 'A')) {
    s.DriveChoice = 1;
  } else if (IsDriveLetter(s.PresetDrive, 'B')) {
    s.DriveChoice = 2;
  } else {
    Locate(con, 8, 33);
    s.DriveChoice = MenuPick(s, s.DriveMenuItem.data(), 4, 21);
    if (s.DriveChoice == 0) return;
  }
  s.PresetDrive.clear();
  HighlightChoice(s, s.DriveChoice + 8, 34, s.DriveMenuItem[s.DriveChoice]);
  ScrollWindow(con, 5, 31, 14, 71, 3, kUp, 0x30);
  LScroll(con, 4, 33, 14, 71, 2);
  LScroll(con, 4, 31, 14, 71, 4);
  LScroll(con, 4, 37, 14, 71, 8);
  LScroll(con, 11, 23, 11, 37, 2);
  RScroll(con, 11, 25, 11, 45, 2);
}

void KindMenu(ProgramState& s) {
  Console& con = s.pf.console;
  Click(s);
  PaintBox(con, 5, 43, 16, 67, 0x00);
  con.ShowCursor(false);
  HeadingColour(s);
  Show(con, 4, 45, "   Use CURSOR & ENTER    ");
  Show(con, 5, 45, "     Keys to Select      ");
  Show(con, 6, 45, "  Type of Label Desired  ");
  Locate(con, 7, 45);
  s.ScreenFg = 8;
  s.ScreenBg = 7;
  if (s.PresetKind > 0) {
    s.ContentKind = s.PresetKind;
    s.PresetKind = 0;
    return;
  }
  s.ContentKind = MenuPick(s, s.KindMenuItem.data(), 7, 23);
}

}  // namespace zeb
