#pragma once
// The start of every run: settings at their start values, the display
// detected, the constant tables loaded.

#include "state/program_state.h"

namespace zeb {

/// Start-up initialisation: settings at their start values, the display
/// detected, the screen cleared in white on blue, the tables loaded.
void StartupInitialisation(ProgramState& s);

}  // namespace zeb
