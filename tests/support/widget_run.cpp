/*
 * Provides a function-key handler that writes on the screen, moves the cursor and counts its runs.
 */
#include "support/widget_run.h"

#include "screen/text_screen.h"
#include "state/event_pump.h"

namespace zeb::testing {

int& StatusWordRuns() {
  // The count carries over between tests unless a caller resets it.
  static int runs = 0;
  return runs;
}

void StatusWordHandler(ProgramState& s) {
  ++StatusWordRuns();
  SetColour(s.pf.console, 14, 4);
  Show(s.pf.console, 24, 10, "Sound On ");
  Locate(s.pf.console, s.PromptRow, s.PromptCol);
}

void BindStatusWord(ProgramState& s, int n) {
  BindKey(s, n, StatusWordHandler);
  EnableKey(s, n, true);
}

}  // namespace zeb::testing
