#pragma once
// The information pages, the file preview and the F1 help.

#include "control/program_state.h"

namespace zeb {

/// Drive menu item 3: two pages about the program.
void ProgramInfo(ProgramState& s);
/// Content kind 7: the file list as the label will hold it.
void FilesView(ProgramState& s);
/// F1: the help page for HelpContext.
void ContextHelp(ProgramState& s);

}  // namespace zeb
