#pragma once
// The option string of the command line.

#include "state/program_state.h"

namespace zeb {

/// Stage 5: reads the command tail's positional options.
void ReadStartupOptions(ProgramState& s);

}  // namespace zeb
