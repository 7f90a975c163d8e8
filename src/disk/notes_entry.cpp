#include "disk/notes_entry.h"

#include "screen/line_editor.h"
#include "screen/text_screen.h"
#include "state/event_pump.h"

namespace zeb {

namespace {

constexpr int kBoxTop = 8;
constexpr int kNoteCol = 21;
constexpr int kNoteLength = 42;

void ShowNoteLine(ProgramState& s, int k) {
  SetColour(s.pf.console, 0, 7);
  ShowLine(s.pf.console, kBoxTop + k, kNoteCol, s.NoteLine[k]);
}

// The header: drive, title and library code in white on blue.
void ShowNotesHeader(ProgramState& s) {
  Console& con = s.pf.console;
  SetColour(con, 7, 1);
  ShowLine(con, 6, 22, " Drive " + s.DriveLetter + ": ");
  ShowLine(con, 6, 33, " " + s.Title + " ");
  ShowLine(con, 6, 54, " " + s.LibraryCode + " ");
}

void DrawNotesBox(ProgramState& s) {
  Console& con = s.pf.console;
  SetColour(con, 7, 5);
  ShowLine(con, 4, 22, "  What NOTES do you want on the Label?  ");
  SetColour(con, 0, 7);
  DrawBox(s, kBoxTop, 19, s.NoteRowCount + 2, 46);
  for (int k = 1; k <= s.NoteRowCount; ++k) ShowLine(con, kBoxTop + k, 20, std::string(44, ' '));
  s.ScreenFg = 7;
  s.ScreenBg = 1;
  for (int k = 1; k <= s.NoteRowCount; ++k) ShowNoteLine(s, k);
}

}  // namespace

void EnterNotes(ProgramState& s) {
  Console& con = s.pf.console;
  s.HelpContext = 3;
  ScrollWindow(con, 5, 11, 19, 71, 14, ScrollDirection::kUp, 0x30);
  ShowNotesHeader(s);
  if (s.NoteRowCount == 0) {
    // Nothing to edit: StageResult stays as the stage before left it, so an
    // Esc that comes back through here goes on back to the title entry.
    SetColour(con, 0, 3);
    return;
  }
  DrawNotesBox(s);
  for (int k = 1; k <= s.NoteRowCount;) {
    s.PromptRow = kBoxTop + k;
    s.PromptCol = kNoteCol;
    Locate(con, s.PromptRow, s.PromptCol);
    EditLine(s, s.NoteLine[k], kNoteLength);
    ShowNoteLine(s, k);
    if (s.StageResult == 1) k = k >= 2 ? k - 2 : 0;  // line 1 stays line 1
    if (s.StageResult == 2) k = s.NoteRowCount + 1;
    ++k;
    if (s.SoundOn == 1) Tone(s, 55, 0.5);
  }
  SetColour(con, 0, 3);
  con.ShowCursor(false);
  DiscardKeys(s);
}

}  // namespace zeb
