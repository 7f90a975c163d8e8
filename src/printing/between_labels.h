#pragma once
// The key poll between two labels of a print run.

#include "control/program_state.h"

namespace zeb {

/// Run after each label's form feed: reads at most one waiting key. True
/// when printing goes on, false when Esc stopped the run.
bool BetweenLabelsPoll(ProgramState& s);

}  // namespace zeb
