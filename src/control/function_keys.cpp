#include "control/function_keys.h"

#include "control/end_of_run.h"
#include "control/events.h"
#include "control/program_exit.h"

namespace zeb {

// Stand-in until the toggles are built: F9 restarts and F10 quits; the
// other keys are trapped without a handler.
void BindFunctionKeys(ProgramState& s) {
  for (int n = 2; n <= 10; ++n) EnableKey(s, n, true);
  BindKey(s, 9, [](ProgramState& state) { RestartProgram(state); });
  BindKey(s, 10, QuitSequence);
}

}  // namespace zeb
