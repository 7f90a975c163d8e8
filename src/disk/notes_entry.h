#pragma once
// The notes box.

#include "state/program_state.h"

namespace zeb {

/// Stage 14: StageResult 0 when the last line is accepted, 2 on Esc; a kind
/// without notes passes straight through and leaves StageResult as it was.
void EnterNotes(ProgramState& s);

}  // namespace zeb
