#pragma once
// The two label recipes and the layout of a job.

#include "state/program_state.h"

namespace zeb {

/// Looks up the lines of each kind that fit the chosen stock and kind
/// (1-6), and builds SummaryLine.
void SelectLayout(ProgramState& s);

/// One label on a wraparound stock (2, 3 or 4), ending with a form feed
/// and the between-labels key poll. False when the poll stopped the run.
bool PrintWraparoundLabel(ProgramState& s);

/// One label on the flat stock (1), ending the same way.
bool PrintFlatLabel(ProgramState& s);

}  // namespace zeb
