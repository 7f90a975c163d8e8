#pragma once
// The ways out of a run: the restart, and the end of the program.

#include "state/program_state.h"

namespace zeb {

/// Stops all key trapping, closes what is open, discards the program state
/// and starts the program again from its first step. Never returns.
[[noreturn]] void RestartProgram(ProgramState& s);

/// Ends the program with an exit status (back to DOS); a message it ended
/// with is repeated on standard error once the screen is given back.
/// Never returns.
[[noreturn]] void EndProgram(ProgramState& s, int status, const std::string& message = {});

/// Runs the closing sequence the stage sequence set in QuitSequenceCall (the
/// label stock menu's Esc); without one the program simply ends with status
/// 0. Never returns.
[[noreturn]] void RunQuitSequence(ProgramState& s);

}  // namespace zeb
