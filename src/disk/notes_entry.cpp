#include "disk/notes_entry.h"

#include "control/events.h"

namespace zeb {

// Stand-in until the notes box is built: one key for all the lines.
void EnterNotes(ProgramState& s) {
  if (s.NoteRowCount == 0) return;
  s.StageResult = WaitKey(s) == kKeyEsc ? 2 : 0;
}

}  // namespace zeb
