/*
 * Leaves a run by throwing: trapping is switched off for keys 1-10 first, then RestartRequest or
 * ProgramEnd unwinds the stack to its catcher.
 */
#include "state/program_exit.h"

namespace zeb {

namespace {

void ReleaseKeys(ProgramState& s) {
  for (int n = 1; n <= 10; ++n) s.pf.keyboard.SetTrap(n, false);
}

}  // namespace

void RestartProgram(ProgramState& s) {
  ReleaseKeys(s);
  throw RestartRequest{};
}

void EndProgram(ProgramState& s, int status, const std::string& message) {
  ReleaseKeys(s);
  throw ProgramEnd{status, message};
}

void RunQuitSequence(ProgramState& s) {
  if (s.QuitSequenceCall != nullptr) s.QuitSequenceCall(s);
  // Reached when no sequence is set or when it returns.
  EndProgram(s, 0);
}

}  // namespace zeb
