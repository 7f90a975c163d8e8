#pragma once
// The two label recipes and the layout of a job.

#include "control/program_state.h"

namespace zeb {

/// Looks up the lines of each kind that fit the chosen stock and kind, and
/// builds SummaryLine.
void SelectLayout(ProgramState& s);

}  // namespace zeb
