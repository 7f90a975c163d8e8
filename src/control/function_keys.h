#pragma once
// The function keys F2-F10 and the setting toggles.

#include "control/program_state.h"

namespace zeb {

/// Stage 4: binds and enables F2 to F10.
void BindFunctionKeys(ProgramState& s);

}  // namespace zeb
