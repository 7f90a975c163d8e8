#pragma once
// The logo file MYLOGO.TXT: read and checked once per start.

#include "control/program_state.h"

namespace zeb {

/// Stage 3: reads the logo lines; a missing or altered file ends the program.
void ReadLogoFile(ProgramState& s);

}  // namespace zeb
