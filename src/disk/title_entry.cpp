#include "disk/title_entry.h"

#include "control/events.h"

namespace zeb {

// Stand-in until the form is built: Esc leaves, any other key accepts.
void EnterTitleAndCode(ProgramState& s) {
  s.StageResult = WaitKey(s) == kKeyEsc ? 2 : 0;
  s.Title.resize(18, ' ');
  s.LibraryCode.resize(6, ' ');
}

}  // namespace zeb
