/*
 * Runs the form for the disk title and the library code as a state machine. EnterTitleAndCode lets
 * RunField draw and edit the field of the current state, then passes its result and answer to
 * NextTitleFormState, which alone decides where to go. The texts live in s.Title and s.LibraryCode
 * and so outlast a step back. The loop ends when the form is accepted or left, and StageResult
 * tells the caller which.
 */
#include "disk/title_entry.h"

#include "screen/line_editor.h"
#include "screen/prompts.h"
#include "screen/text_screen.h"
#include "state/event_pump.h"

namespace zeb {

namespace {

using State = TitleFormState;

// What a field ended with: the prompt's StageResult and a question's answer.
struct FieldEnd {
  // 0 goes on, 1 goes back one field, 2 leaves the form.
  int result = 0;
  std::string answer;
};

void FormColour(ProgramState& s) { SetColour(s.pf.console, 0, 3); }

// To clear a row of the form: 59 blanks from column 11, line ended.
void ClearRow(ProgramState& s, int row) { ShowLine(s.pf.console, row, 11, std::string(59, ' ')); }

// The field where the cursor belongs while it is edited or asked; the
// function keys put the cursor back there.
void SetField(ProgramState& s, int row, int col) {
  s.PromptRow = row;
  s.PromptCol = col;
  Locate(s.pf.console, row, col);
}

void PadTo(std::string& text, size_t length) {
  // Only lengthens; a text already at or over the length is not cut.
  if (text.size() < length) text.resize(length, ' ');
}

// A "Y" answer, confirmed in red on cyan at its field.
void ShowYes(ProgramState& s, int row, int col) {
  SetColour(s.pf.console, 4, 3);
  ShowLine(s.pf.console, row, col, "Y");
}

// A yes/no question whose answer starts as "Y".
FieldEnd Ask(ProgramState& s, int row, int col) {
  FieldEnd end{0, "Y"};
  SetField(s, row, col);
  AskYesNo(s, end.answer);
  end.result = s.StageResult;
  return end;
}

FieldEnd SetUpForm(ProgramState& s) {
  Console& con = s.pf.console;
  s.HelpContext = 1;
  SetColour(con, 14, 1);
  Show(con, 25, 31, "Press F10 to Quit");
  s.ScreenFg = 7;
  s.ScreenBg = 1;
  ScrollWindow(con, 4, 11, 19, 71, 15, ScrollDirection::kUp, 0x30);
  FormColour(s);
  ShowLine(con, 6, 14, " Printing " + s.StockName[s.LabelStock] + " with" + s.KindMenuItem[s.ContentKind]);
  SetColour(con, 7, 4);
  ShowLine(con, 4, 24, " What TITLE do you want on the Label? ");
  FormColour(s);
  // The disk's name starts in column 51, right above the title field.
  ShowLine(con, 8, 15, "The name of the disk in Drive " + s.DriveLetter + ": is " + s.VolumeLabel);
  Show(con, 10, 15, "What is the new TITLE ? ");
  return {};
}

FieldEnd EditTitle(ProgramState& s) {
  Console& con = s.pf.console;
  Click(s);
  SetField(s, 10, 51);
  EditLine(s, s.Title, kTitleWidth);
  const FieldEnd end{s.StageResult, {}};
  // Leaving early skips the padding and the confirmation question, so both happen only for an
  // accepted title.
  if (end.result != 0) return end;
  Click(s);
  FormColour(s);
  PadTo(s.Title, kTitleWidth);
  ClearRow(s, 10);
  ShowLine(con, 10, 15, "The label TITLE for this disk is :");
  SetColour(con, 0, 7);
  ShowLine(con, 10, 51, s.Title);
  FormColour(s);
  ShowLine(con, 12, 15, "Is this the TITLE you want to use? (Y/N)");
  Click(s);
  return end;
}

FieldEnd ConfirmTitle(ProgramState& s) {
  const FieldEnd end = Ask(s, 12, 61);
  if (end.result != 0) return end;
  if (end.answer == "N") {
    ClearRow(s, 10);
    ClearRow(s, 12);
  } else if (end.answer == "Y") {
    ShowYes(s, 12, 61);
    // The help context follows the form: 1 while the title is entered, 2 from the library question
    // on. AskLibrary sets it back to 1 when the user steps back.
    s.HelpContext = 2;
  }
  return end;
}

FieldEnd AskLibrary(ProgramState& s) {
  FormColour(s);
  // The trailing blanks run past column 61, so a "Y" shown there on an earlier visit is wiped
  // before the question is asked again.
  ShowLine(s.pf.console, 14, 15, "Do you want a library reference on the label?           ");
  Click(s);
  const FieldEnd end = Ask(s, 14, 61);
  FormColour(s);
  if (end.result == 1) s.HelpContext = 1;
  if (end.result != 0) return end;
  if (end.answer == "N") {
    // Six blanks replace any code entered earlier in the form, so that a "N" after stepping back
    // does not leave the old one in place.
    s.LibraryCode = std::string(6, ' ');
  } else if (end.answer == "Y") {
    ShowYes(s, 14, 61);
    FormColour(s);
  }
  return end;
}

FieldEnd EditCode(ProgramState& s) {
  Console& con = s.pf.console;
  Click(s);
  Show(con, 16, 15, "Use what 6 Alphanumeric characters ? ");
  SetField(s, 16, 61);
  // Any character the editor takes is kept as typed, case included.
  EditLine(s, s.LibraryCode, kLibraryCodeWidth);
  const FieldEnd end{s.StageResult, {}};
  if (end.result != 0) return end;
  DiscardKeys(s);
  FormColour(s);
  PadTo(s.LibraryCode, kLibraryCodeWidth);
  SetColour(con, 0, 7);
  ShowLine(con, 16, 61, s.LibraryCode);
  FormColour(s);
  ShowLine(con, 18, 15, "Is this the CODE you want to use? (Y/N)");
  Click(s);
  return end;
}

FieldEnd ConfirmCode(ProgramState& s) {
  const FieldEnd end = Ask(s, 18, 61);
  FormColour(s);
  if (end.result != 0) return end;
  if (end.answer == "N") {
    // Rows 16 and 18 are emptied because the next state is the code field again, which redraws
    // both; the title and the library answer above stay on screen.
    ClearRow(s, 18);
    ClearRow(s, 16);
  } else if (end.answer == "Y") {
    ShowYes(s, 18, 61);
    FormColour(s);
    Click(s);
    Pause(s, 0.5);
  }
  return end;
}

FieldEnd RunField(ProgramState& s, State state) {
  switch (state) {
    case State::kSetUp:
      return SetUpForm(s);
    case State::kTitleEdit:
      return EditTitle(s);
    case State::kTitleConfirm:
      return ConfirmTitle(s);
    case State::kLibraryQuestion:
      return AskLibrary(s);
    case State::kCodeEdit:
      return EditCode(s);
    case State::kCodeConfirm:
      return ConfirmCode(s);
    case State::kAccepted:
    case State::kLeft:
      // The loop stops on these two states before calling here; they are listed so that the switch
      // names them.
      break;
  }
  return {};
}

}  // namespace

// Works from its arguments alone and touches neither screen nor program state. For example,
// kCodeConfirm with result 0 and "N" gives kCodeEdit, with "Y" kAccepted, and with another answer
// kCodeConfirm again, so the question is repeated.
TitleFormState NextTitleFormState(TitleFormState state, int result, const std::string& answer) {
  if (state == State::kSetUp) return State::kTitleEdit;
  if (state == State::kAccepted || state == State::kLeft) return state;
  // Tested before any answer is looked at, since Ask starts the answer as "Y" and a question that
  // was left could otherwise pass for a yes. The tests for result 1 below come first for the same
  // reason.
  if (result == 2) return State::kLeft;
  const bool yes = answer == "Y";
  const bool no = answer == "N";
  switch (state) {
    case State::kTitleEdit:
      return result == 1 ? State::kTitleEdit : State::kTitleConfirm;
    case State::kTitleConfirm:
      if (result == 1) return State::kTitleEdit;
      // "N" goes to kSetUp and not straight to kTitleEdit, because EditTitle has replaced the
      // prompt in row 10 and only SetUpForm draws it again.
      return yes ? State::kLibraryQuestion : no ? State::kSetUp : state;
    case State::kLibraryQuestion:
      if (result == 1) return State::kTitleConfirm;
      // Declining the library reference completes the form, as there is no code to edit or
      // confirm.
      return yes ? State::kCodeEdit : no ? State::kAccepted : state;
    case State::kCodeEdit:
      return result == 1 ? State::kLibraryQuestion : State::kCodeConfirm;
    case State::kCodeConfirm:
      if (result == 1) return State::kCodeEdit;
      return yes ? State::kAccepted : no ? State::kCodeEdit : state;
    default:
      return state;
  }
}

void EnterTitleAndCode(ProgramState& s) {
  State state = State::kSetUp;
  while (state != State::kAccepted && state != State::kLeft) {
    const FieldEnd end = RunField(s, state);
    state = NextTitleFormState(state, end.result, end.answer);
  }
  if (state == State::kLeft) {
    EnableKey(s, 1, false);
    // Set afresh here, so the caller sees only 2 for left or 0 for accepted, whatever the last
    // prompt stored.
    s.StageResult = 2;
  } else {
    s.StageResult = 0;
  }
}

}  // namespace zeb
