#pragma once
// The information pages, the file preview and the F1 help.

#include "state/program_state.h"

namespace zeb {

/// Drive menu item 3: two pages about the program.
void ProgramInfo(ProgramState& s);
/// Content kind 7: the file list as the label will hold it.
void FilesView(ProgramState& s);
/// F1: the help page for HelpContext.
void ContextHelp(ProgramState& s);

/// The window (rows 3-19, columns 11-71) slides down and out, one line at a
/// time, leaving it blank in 70h; with cursor_at_top the cursor is shown at
/// row 3, column 31 after each step.
void WipeIn(ProgramState& s, bool cursor_at_top = false);
/// The window slides up and out, leaving it blank in 30h.
void WipeOut(ProgramState& s);

}  // namespace zeb
