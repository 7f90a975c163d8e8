#pragma once
// The key poll between two labels of a print run.

#include "state/program_state.h"

namespace zeb {

/// Run after each label's form feed: reads one waiting key, if any. True
/// when printing goes on; false when it was Esc and the run is stopped.
bool BetweenLabelsPoll(ProgramState& s);

}  // namespace zeb
