#pragma once
// The end of a print run, and the closing sequence.

#include "state/program_state.h"

namespace zeb {

/// Where the end-of-run questions lead (N to both quits and never returns).
enum class EndOfRun { kMoreLabels, kOtherDisk };

/// Stage 18: more labels for this disk, or another disk. Esc leaves
/// StageResult 2 and goes to the drive menu like kOtherDisk.
EndOfRun EndOfRunStage(ProgramState& s);

/// The closing sequence: the wipe, the closing banner, "ver.9C", the wait
/// for a key with colour 14 flickering, the printer reset, the falling
/// sweep and the curtain; then the program ends. Never returns.
[[noreturn]] void QuitSequence(ProgramState& s);

/// The banner as the closing sequence shows it: the bar sweeping left, the
/// rows built from the bottom up, then the window sliding down and right.
void ClosingBanner(ProgramState& s);

}  // namespace zeb
