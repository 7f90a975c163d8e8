#pragma once
// The yes/no prompt and the number prompt.

#include <string>

#include "state/program_state.h"

namespace zeb {

/// A one-key answer, Y or N, in the cell at the cursor. StageResult: 0
/// accepted, 1 step back, 2 Esc; the answer is stored in every case.
void AskYesNo(ProgramState& s, std::string& answer);

/// A whole number in a right-aligned field of `width` characters at the
/// cursor. StageResult as for AskYesNo; the value is stored in every case.
void EditNumber(ProgramState& s, double& value, int width);

}  // namespace zeb
