#pragma once
// The end of a print run, and the closing sequence.

#include "control/program_state.h"

namespace zeb {

/// Where the end-of-run questions lead (N to both quits and never returns).
enum class EndOfRun { kMoreLabels, kOtherDisk };

/// Stage 18: more labels for this disk, or another disk. Esc leaves
/// StageResult 2 and goes to the drive menu like kOtherDisk.
EndOfRun EndOfRunStage(ProgramState& s);

/// The closing sequence; ends the program. Never returns.
[[noreturn]] void QuitSequence(ProgramState& s);

}  // namespace zeb
