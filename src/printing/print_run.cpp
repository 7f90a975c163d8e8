#include "printing/print_run.h"

#include "control/events.h"

namespace zeb {

// Stand-ins until the print run is built: one key answers each stage.

void CountStage(ProgramState& s) {
  s.StageResult = WaitKey(s) == kKeyEsc ? 2 : 0;
  if (s.StageResult == 2) return;
  s.LabelCount = 1;
  s.LabelsPrinted = 0;
  s.TitleSaved = s.Title.substr(0, 18);
  s.Title = s.TitleSaved + "  *";
}

void PrinterReadyStage(ProgramState& s) { s.StageResult = WaitKey(s) == kKeyEsc ? 2 : 0; }

bool PrintRun(ProgramState& s) {
  s.LabelsPrinted = static_cast<int>(s.LabelCount);
  return true;
}

}  // namespace zeb
