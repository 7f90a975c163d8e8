#include "screen/help_screens.h"

#include "control/events.h"

namespace zeb {

// Stand-ins until the pages are built: each waits for one key.
void ProgramInfo(ProgramState& s) { WaitKey(s); }
void FilesView(ProgramState& s) { WaitKey(s); }
void ContextHelp(ProgramState& s) { WaitKey(s); }

}  // namespace zeb
