#include "printing/between_labels.h"

#include "screen/text_screen.h"
#include "state/event_pump.h"

namespace zeb {

// One key at most per label, so printing stops only at a label's end and
// keys typed meanwhile are used up one per label.
bool BetweenLabelsPoll(ProgramState& s) {
  if (ReadKey(s) != kKeyEsc) return true;
  SetColour(s.pf.console, 14, 4);
  Show(s.pf.console, 18, 26, " Printing Operation Terminated ");
  if (s.SoundOn == 1) AttentionChirp(s);
  Pause(s, 2);
  EnableKey(s, 1, false);
  return false;
}

}  // namespace zeb
