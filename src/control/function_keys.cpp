#include "control/function_keys.h"

#include <string_view>

#include "control/end_of_run.h"
#include "screen/display_schemes.h"
#include "screen/text_screen.h"
#include "state/error_trap.h"
#include "state/event_pump.h"
#include "state/program_exit.h"

namespace zeb {

namespace {

// The status panel: where each word goes. Words are written in 7 on 1.
constexpr int kDisplayWordRow = 23, kDisplayWordCol = 10;
constexpr int kSoundWordRow = 24, kSoundWordCol = 10;
constexpr int kSortWordRow = 23, kSortWordCol = 65;
constexpr int kEdgeWordRow = 24, kEdgeWordCol = 65;

void WriteWord(ProgramState& s, int row, int col, std::string_view word) {
  SetColour(s.pf.console, 7, 1);
  Show(s.pf.console, row, col, word);
}

// After a toggle has written its word: back to the screen's colours and the
// cursor back where the screen in use wants it (a prompt's answer field).
void CommonEnding(ProgramState& s) {
  SetColour(s.pf.console, s.ScreenFg, s.ScreenBg);
  if (!Locate(s.pf.console, s.PromptRow, s.PromptCol)) ErrorTrap(s, kErrorIllegalCall);
}

void SoundWord(ProgramState& s) {
  if (s.SoundOn == 1) WriteWord(s, kSoundWordRow, kSoundWordCol, "Sound On ");
  if (s.SoundOn == 0) WriteWord(s, kSoundWordRow, kSoundWordCol, "Sound Off");
}

void SortWord(ProgramState& s) {
  if (s.SortFiles == 1) WriteWord(s, kSortWordRow, kSortWordCol, "Sort On ");
  if (s.SortFiles == 0) WriteWord(s, kSortWordRow, kSortWordCol, "Sort Off");
}

void EdgeWord(ProgramState& s) {
  if (s.EdgeTitle == 1) WriteWord(s, kEdgeWordRow, kEdgeWordCol, "Edge On ");
  if (s.EdgeTitle == 0) WriteWord(s, kEdgeWordRow, kEdgeWordCol, "Edge Off");
}

// The display word of a scheme, with that scheme's palette loaded.
void DisplayWord(ProgramState& s, DisplayScheme scheme) {
  static constexpr std::string_view kWords[] = {"CGA Colors", "EGA Colors", "Monochrome"};
  WriteWord(s, kDisplayWordRow, kDisplayWordCol, kWords[static_cast<int>(scheme)]);
  LoadSchemePalette(s.pf.console, scheme);
}

}  // namespace

void BindFunctionKeys(ProgramState& s) {
  static constexpr KeyHandler kHandlers[] = {
      StatusRedraw, MonoToggle, EgaToggle, SoundToggle, EdgeToggle, SortToggle,
      AttentionChirp, RestartProgram, QuitSequence,
  };
  for (int n = 2; n <= 10; ++n) {
    EnableKey(s, n, true);
    BindKey(s, n, kHandlers[n - 2]);
  }
}

void SoundToggle(ProgramState& s) {
  if (s.SoundOn != 0 && s.SoundOn != 1) return;
  s.SoundOn = 1 - s.SoundOn;
  SoundWord(s);
  CommonEnding(s);
}

void SortToggle(ProgramState& s) {
  if (s.SortFiles != 0 && s.SortFiles != 1) return;
  s.SortFiles = 1 - s.SortFiles;
  SortWord(s);
  CommonEnding(s);
}

void EdgeToggle(ProgramState& s) {
  if (s.EdgeTitle != 0 && s.EdgeTitle != 1) return;
  s.EdgeTitle = 1 - s.EdgeTitle;
  EdgeWord(s);
  CommonEnding(s);
}

void EgaToggle(ProgramState& s) {
  if (s.ColourScheme == 1) {
    s.ColourScheme = 0;
    s.ColourDisplay = -1;
    DisplayWord(s, DisplayScheme::kEga);
  } else if (s.ColourScheme == 0) {
    s.ColourScheme = 1;
    s.ColourDisplay = 1;
    DisplayWord(s, DisplayScheme::kCga);
  } else {
    return;
  }
  CommonEnding(s);
}

void MonoToggle(ProgramState& s) {
  if (s.ColourDisplay == 1) {
    s.ColourDisplay = 0;
    s.ColourScheme = -1;
    DisplayWord(s, DisplayScheme::kMonochrome);
  } else if (s.ColourDisplay == 0) {
    s.ColourDisplay = 1;
    s.ColourScheme = 1;
    DisplayWord(s, DisplayScheme::kCga);
  } else {
    return;
  }
  CommonEnding(s);
}

// The order is the panel's own: sound, the display word of the colour
// schemes, edge, sort, the display word of CGA and monochrome (so CGA shows
// its word twice, loading the default palette each time).
void StatusRedraw(ProgramState& s) {
  SoundWord(s);
  if (s.ColourScheme == 1) DisplayWord(s, DisplayScheme::kCga);
  if (s.ColourScheme == 0) DisplayWord(s, DisplayScheme::kEga);
  EdgeWord(s);
  SortWord(s);
  if (s.ColourDisplay == 1) DisplayWord(s, DisplayScheme::kCga);
  if (s.ColourDisplay == 0) DisplayWord(s, DisplayScheme::kMonochrome);
  CommonEnding(s);
}

}  // namespace zeb
