#include "printing/special_setups.h"

#include <array>
#include <string_view>

#include "platform/console/screen_kit.h"
#include "screen/help_screens.h"
#include "screen/menu_pick.h"
#include "screen/prompts.h"
#include "screen/text_screen.h"
#include "state/event_pump.h"

namespace zeb {

namespace {

// The name shown after a colour is chosen, by colour number 0-7.
constexpr std::array<std::string_view, 8> kShownColourName = {
    " Black  ", " Red    ", " Blue   ", " Violet ", " Yellow ", " Orange ", " Green  ", " Brown  ",
};

constexpr int kNameCol = 50;

void QuestionColour(ProgramState& s) {
  SetColour(s.pf.console, s.ColourDisplay == 0 ? 0 : 1, 7);
}

// A yes/no question of the dialogue with its answer shown at (row, col) in
// answer_fg on white afterwards. Leaves StageResult.
void AskDialogueQuestion(ProgramState& s, int row, int col, std::string& answer, int answer_fg) {
  s.PromptRow = row;
  s.PromptCol = col;
  Locate(s.pf.console, row, col);
  AskYesNo(s, answer);
  SetColour(s.pf.console, answer_fg, 7);
  Show(s.pf.console, row, col, answer);
}

// One colour question: the question, the list, and the name of the colour
// in force shown beside it. Esc in the list keeps the colour chosen before
// (a colour of -1 would send the printer a colour command with no valid
// colour byte), and the name shown is that colour's, so the screen always
// shows what will be printed.
void AskColour(ProgramState& s, int row, std::string_view question, int& colour) {
  QuestionColour(s);
  Show(s.pf.console, row, 16, question);
  std::string name;
  const int choice = PickColour(s, row, name);
  if (choice != 0) colour = choice - 1;
  SetColour(s.pf.console, 4, 7);
  if (colour >= 0 && colour <= 7) Show(s.pf.console, row, kNameCol, kShownColourName[colour]);
}

}  // namespace

int PickColour(ProgramState& s, int question_row, std::string& name) {
  Console& con = s.pf.console;
  s.ScreenFg = 8;
  s.ScreenBg = 7;
  SetColour(con, 8, 7);
  Show(con, question_row, 58, "<\xCD");
  Locate(con, 7, 60);
  const int choice = MenuPick(s, s.ColourName.data(), 10, 9);
  if (choice == 0) return 0;
  name = std::string(kShownColourName[choice - 1]);
  QuestionColour(s);
  for (int row = 7; row <= 19; ++row) {
    Locate(con, row, 58);
    Blanks(con, 14);
  }
  return choice;
}

void SpecialSetupsDialogue(ProgramState& s) {
  const ShownScreen shown(s, "the special setups");
  Console& con = s.pf.console;
  QuestionColour(s);
  WipeIn(s);
  Show(con, 6, 16, "Does your printer do the extended graphics?");
  Click(s);
  std::string graphics = "N";
  AskDialogueQuestion(s, 6, 60, graphics, 4);
  if (s.StageResult == 1 || s.StageResult == 2) return;
  if (graphics == "Y") {
    s.HLine = "\xC4";
    s.VLine = "\xB3";
  } else if (graphics == "N") {
    s.HLine = "-";
    s.VLine = "|";
  }
  if (s.SoundOn == 1) Tone(s, 55, 2);
  if (s.PrinterModel == 1) {
    Pause(s, 1);
    ScrnRest(con, 1, 1, kScreenRows, kScreenCols, s.StartScreenBuf.data());
    return;
  }
  for (;;) {
    AskColour(s, 8, "What color print for the logo?", s.LogoColour);
    Click(s);
    AskColour(s, 10, "What color print for the title?", s.TitleColour);
    Click(s);
    AskColour(s, 12, "What color print for the rest?", s.BodyColour);

    SetColour(con, 0, 7);
    Show(con, 16, 16, "Are the colors shown what you want?");
    SetForeground(con, 8);
    std::string confirm = "Y";
    Click(s);
    AskDialogueQuestion(s, 16, 56, confirm, 8);
    if (s.StageResult == 1 || s.StageResult == 2) return;
    if (confirm != "N") return;
    if (s.SoundOn == 1) Tone(s, 255, 1);
  }
}

}  // namespace zeb
