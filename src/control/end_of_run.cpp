#include "control/end_of_run.h"

#include "control/events.h"
#include "control/program_exit.h"
#include "screen/text_screen.h"

namespace zeb {

// Stand-in until the end-of-run questions are built: Enter or Y asks for
// more labels, any other key goes to the drive menu.
EndOfRun EndOfRunStage(ProgramState& s) {
  const KeyCode key = WaitKey(s);
  s.StageResult = key == kKeyEsc ? 2 : 0;
  return key == kKeyEnter || key == 'y' || key == 'Y' ? EndOfRun::kMoreLabels : EndOfRun::kOtherDisk;
}

// Stand-in until the closing sequence is built: the default palette, a
// clear screen, the end.
void QuitSequence(ProgramState& s) {
  s.pf.console.DefaultPalette();
  SetColour(s.pf.console, 7, 0);
  ClearScreen(s.pf.console);
  EndProgram(s, 0);
}

}  // namespace zeb
