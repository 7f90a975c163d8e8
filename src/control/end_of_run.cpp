#include "control/end_of_run.h"

#include <cmath>
#include <string>

#include "control/banner.h"
#include "platform/console/screen_kit.h"
#include "printing/printer_output.h"
#include "screen/prompts.h"
#include "screen/text_screen.h"
#include "state/event_pump.h"
#include "state/program_exit.h"

namespace zeb {

namespace {

constexpr int kAnswerCol = 67;
constexpr int kMoreLabelsRow = 15;
constexpr int kOtherDiskRow = 17;

// Every tone of this file sounds only with SoundOn; the pauses always happen.
void SoundTone(ProgramState& s, double frequency_hz, double duration_ticks) {
  if (s.SoundOn == 1) Tone(s, frequency_hz, duration_ticks);
}

// One of the two questions: the click, the answer preset to "N", the
// prompt, the answer shown in red on cyan. Leaves StageResult.
std::string AskEndOfRunQuestion(ProgramState& s, int row) {
  Console& con = s.pf.console;
  SoundTone(s, 2500, 0.5);
  std::string answer = "N";
  s.PromptRow = row;
  s.PromptCol = kAnswerCol;
  Locate(con, row, kAnswerCol);
  AskYesNo(s, answer);
  SetColour(con, 4, 3);
  ShowLine(con, row, kAnswerCol, answer);
  SetColour(con, s.ScreenFg, s.ScreenBg);
  return answer;
}

// The window's colour in the closing sequence.
void WindowColour(ProgramState& s) {
  if (s.ColourDisplay == 0) SetColour(s.pf.console, 7, 0); else SetColour(s.pf.console, 1, 3);
}

void FourLowTones(ProgramState& s) {
  for (int i = 0; i < 4; ++i) {
    SoundTone(s, 40, 0.45);
    SoundTone(s, 50, 0.65);
  }
}

// Colour 14 in a random colour of the scheme while the program waits for
// the key that ends it; the monochrome scheme shows no flicker.
void FlickerUntilKey(ProgramState& s) {
  for (;;) {
    if (ReadKey(s) != kNoKey) return;
    const double r = s.pf.speaker.Random();
    if (s.ColourScheme == 1) s.pf.console.SetPalette(14, static_cast<int>(std::lround(r * 14 + 1)));
    if (s.ColourScheme == 0) s.pf.console.SetPalette(14, static_cast<int>(std::lround(r * 48 + 15)));
    Pause(s, 0.25);
    if (!KeyWaiting(s)) WaitForKeyEventWhileBusy(s);
  }
}

}  // namespace

EndOfRun EndOfRunStage(ProgramState& s) {
  Console& con = s.pf.console;
  Show(con, kMoreLabelsRow, 15, "Would you like to print more Labels for this disk ? ");
  for (;;) {
    const std::string more = AskEndOfRunQuestion(s, kMoreLabelsRow);
    if (s.StageResult == 1) continue;
    if (s.StageResult == 2) {
      EnableKey(s, 1, false);
      return EndOfRun::kOtherDisk;
    }
    if (more == "Y") {
      s.LabelsPrinted = 0;
      return EndOfRun::kMoreLabels;
    }
    if (more != "N") continue;

    DiscardKeys(s);
    SetColour(con, s.ScreenFg, s.ScreenBg);
    ShowLine(con, kOtherDiskRow, 15, "Would you like to print Labels for a different disk ?");
    for (;;) {
      const std::string other = AskEndOfRunQuestion(s, kOtherDiskRow);
      if (s.StageResult == 1) break;  // back to the first question, still on the screen
      if (s.StageResult == 2) {
        EnableKey(s, 1, false);
        return EndOfRun::kOtherDisk;
      }
      if (other == "Y") {
        SetColour(con, 7, 1);
        Locate(con, 2, 41);
        Blanks(con, 30);
        EndLine(con);
        EnableKey(s, 1, false);
        return EndOfRun::kOtherDisk;
      }
      if (other == "N") {
        SoundTone(s, 55, 2);
        DiscardKeys(s);
        QuitSequence(s);
      }
    }
  }
}

void QuitSequence(ProgramState& s) {
  s.Screen = "the closing sequence";
  Console& con = s.pf.console;
  EnableKey(s, 1, false);
  // F10 pressed at "PRESS any key to go to DOS" is that key: it must not
  // start the closing sequence over again.
  EnableKey(s, 10, false);
  con.ShowCursor(false);

  // The window's contents slide out over its right edge.
  for (int step = 60; step >= 0; --step) {
    WindowColour(s);
    for (int row = 3; row <= 19; ++row) Show(con, row, 11, " ");
    RScroll(con, 3, 11, 19, 70, 1);
    SoundTone(s, step * 100 + 500, 0.125);
  }
  SetColour(con, 7, 1);
  Locate(con, 25, 31);
  Blanks(con, 28);
  if (s.ColourDisplay == 0) con.SetPalette(14, 0);

  ClosingBanner(s);

  WindowColour(s);
  Show(con, 19, 12, "ver.9C");
  DiscardKeys(s);
  SetColour(con, 0, 7);
  Show(con, 23, 27, " PRESS any key to go to DOS ");
  FlickerUntilKey(s);

  SetColour(con, 31, 0);
  Show(con, 23, 27, " ** Turn Your Printer ON! ** ");
  PrinterWrite(s, s.PrinterCmd[CmdReset], false);

  for (int frequency = 5000; frequency >= 125; frequency -= 125) SoundTone(s, frequency, 0.02);

  // The curtain closes towards row 13.
  SetColour(con, 7, 0);
  for (int i = 0; i < 13; ++i) {
    ScrollWindow(con, 1, 1, 13, 80, 1, ScrollDirection::kDown, 0x00);
    ScrollWindow(con, 13, 1, 25, 80, 1, ScrollDirection::kUp, 0x00);
  }
  Pause(s, 2);

  con.DefaultPalette();
  SetColour(con, 7, 0);
  ClearScreen(con);
  EndProgram(s, 0);
}

void ClosingBanner(ProgramState& s) {
  Console& con = s.pf.console;
  const std::string trail(5, ' ');
  if (s.ColourDisplay == 0) SetColour(con, 7, 0); else SetColour(con, 14, 3);
  for (int row = 5; row <= 8; ++row) Show(con, row, 70, "\xDB\xDB");
  for (int step = 0; step <= 55; ++step) {
    LScroll(con, 5, 12, 15, 71, 1);
    SoundTone(s, 7500 - step * 100, 0.235);
  }
  Pause(s, 1);

  Locate(con, 9, 13);
  Blanks(con, 3);
  static constexpr double kRowTones_hz[] = {3825, 3925, 4025, 4125};
  for (int i = 0; i < 4; ++i) {
    const int banner_row = 3 - i;  // the fourth row first
    Show(con, 5 + banner_row, 13, std::string(kBannerRows[banner_row]) + trail);
    SoundTone(s, kRowTones_hz[i], 1.15);
    Pause(s, 0.21);
  }
  SetColour(con, 4, 3);
  Show(con, 9, 13, std::string(kBannerCaption) + trail);
  SoundTone(s, 4225, 1.15);

  for (int i = 0; i < 6; ++i) {
    ScrollWindow(con, 3, 11, 19, 71, 1, ScrollDirection::kDown, 0x30);
    Pause(s, 0.175);
  }
  FourLowTones(s);
  for (int i = 0; i < 16; ++i) {
    RScroll(con, 3, 11, 19, 70, 1);
    Pause(s, 0.085);
  }
  FourLowTones(s);
}

}  // namespace zeb
