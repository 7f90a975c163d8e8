#pragma once
// The title and library code form.

#include "control/program_state.h"

namespace zeb {

/// Stage 13: StageResult 0 when title and code are settled, 2 on Esc.
void EnterTitleAndCode(ProgramState& s);

}  // namespace zeb
