#include "printing/print_run.h"

#include <cmath>
#include <cstdio>

#include "printing/label_recipes.h"
#include "printing/printer_output.h"
#include "screen/prompts.h"
#include "screen/text_screen.h"
#include "state/event_pump.h"

namespace zeb {

namespace {

// A count as it is shown: a sign place (blank when positive), the digits,
// one blank after them, so that one digit also clears the field's second
// column.
std::string PrintedNumber(double value) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.0f", std::fabs(std::trunc(value)));
  return (value < 0 ? "-" : " ") + std::string(digits) + " ";
}

void BlankRow(ProgramState& s, int row, int col, int count) {
  Locate(s.pf.console, row, col);
  Blanks(s.pf.console, count);
}

// The count question, with its field at 10, 62.
void AskCount(ProgramState& s) {
  Console& con = s.pf.console;
  Click(s);
  s.LabelsPrinted = 0;
  s.PromptRow = 10;
  s.PromptCol = 62;
  Locate(con, 10, 62);
  EditNumber(s, s.LabelCount, 2);
  SetColour(con, 4, 3);
  Show(con, 10, 61, PrintedNumber(s.LabelCount));
}

// The master question, with its field at 12, 67; the answer starts as "N".
std::string AskMaster(ProgramState& s) {
  Console& con = s.pf.console;
  Show(con, 12, 17, "Is one label for the original Master Disk? (Y/N)");
  Click(s);
  std::string answer = "N";
  s.PromptRow = 12;
  s.PromptCol = 67;
  Locate(con, 12, 67);
  AskYesNo(s, answer);
  SetColour(con, 4, 3);
  Show(con, 12, 67, answer);
  SetColour(con, s.ScreenFg, s.ScreenBg);
  return answer;
}

// The label title with its marker: the first 18 characters, then "  M"
// or "  *". The marker always replaces an earlier one.
void MarkTitle(ProgramState& s, const char* marker) { s.Title = s.Title.substr(0, kTitleWidth) + marker; }

// The "ready" sweep: 24 tones rising from 50 Hz to 510 Hz.
void ReadySweep(ProgramState& s) {
  for (int hz = 50; hz <= 510; hz += 20) Tone(s, hz, 0.125);
}

// Stage 16; with nobody at the keyboard, as when the key comes at once.
void PrinterReady(ProgramState& s, bool wait_for_key) {
  Console& con = s.pf.console;
  con.ShowCursor(false);
  SetForeground(con, 31);
  Show(con, 15, 25, "      Turn Your Printer ON");
  PrinterWrite(s, s.PrinterCmd[CmdNoPerfSkip], false);
  // F8 feeds the paper only while the flashing prompt asks for a key.
  BindKey(s, 8, NudgeLabels);
  EnableKey(s, 8, true);
  SetColour(con, 30, 4);
  Show(con, 15, 25, "  If the labels are lined up  ");
  Show(con, 16, 25, "     and the printer is ON    ");
  Show(con, 17, 25, "    Hit ANY KEY to continue   ");
  SetColour(con, s.ScreenFg, s.ScreenBg);
  s.StageResult = wait_for_key && WaitKey(s) == kKeyEsc ? 2 : 0;
  for (int row = 15; row <= 17; ++row) BlankRow(s, row, 25, 30);
  if (s.StageResult == 2) {
    EnableKey(s, 8, false);
    return;
  }
  if (s.SoundOn == 1) ReadySweep(s);
  DiscardKeys(s);
  EnableKey(s, 8, false);
  SetBodyMode(s);
}

}  // namespace

void CountStage(ProgramState& s) {
  Console& con = s.pf.console;
  for (int row = 7; row <= 19; ++row) BlankRow(s, row, 12, 59);
  BlankRow(s, 4, 12, 59);
  Show(con, 8, 17, s.SummaryLine);
  BlankRow(s, 10, 18, 50);
  BlankRow(s, 13, 18, 50);
  Show(con, 10, 17, "How many labels do you want to print? (1-99)");
  for (;;) {
    AskCount(s);
    if (s.StageResult == 2) return;
    if (s.StageResult == 1 || s.LabelCount < 1 || s.LabelCount > 99) continue;
    SetColour(con, 0, 3);
    s.ScreenFg = 0;
    s.ScreenBg = 3;
    const std::string answer = AskMaster(s);
    if (s.StageResult == 2) return;
    if (s.StageResult == 1) continue;
    if (answer == "Y") SetForeground(con, 0);
    TakeCountAnswers(s, s.LabelCount, answer == "Y");
    return;
  }
}

void TakeCountAnswers(ProgramState& s, double count, bool master) {
  s.LabelCount = count;
  s.LabelsPrinted = 0;
  s.TitleSaved = s.Title.substr(0, kTitleWidth);
  MarkTitle(s, master ? "  M" : "  *");
}

void PrinterReadyStage(ProgramState& s) { PrinterReady(s, true); }

void PrinterReadyWithoutKey(ProgramState& s) { PrinterReady(s, false); }

bool PrintRun(ProgramState& s) {
  PrinterWrite(s, s.PrinterCmd[CmdDoubleStrike], false);
  const LabelTally& tally = s.Labels;
  while (s.LabelCount > s.LabelsPrinted) {
    const int failed_before = tally.failed_bytes;
    const bool go_on = s.LabelStock == 1 ? PrintFlatLabel(s) : PrintWraparoundLabel(s);
    // The screen says nothing of a printer failure; the tally keeps it.
    TallyLabel(s.Labels, s.pf.printer, tally.failed_bytes == failed_before);
    if (!go_on) return false;
    ++s.LabelsPrinted;
    MarkTitle(s, "  *");
  }
  return true;
}

}  // namespace zeb
