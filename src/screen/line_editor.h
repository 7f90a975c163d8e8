#pragma once
// The line editor of the title, the library code and the notes.

#include <string>

#include "state/program_state.h"

namespace zeb {

/// Edits text (at most max_length characters) in the field at the cursor,
/// in ScreenFg on ScreenBg. StageResult: 0 accepted, 1 step back, 2 Esc;
/// the edited text is stored in all three cases.
void EditLine(ProgramState& s, std::string& text, int max_length);

}  // namespace zeb
