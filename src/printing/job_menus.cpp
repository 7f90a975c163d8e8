#include "printing/job_menus.h"

#include "control/end_of_run.h"
#include "control/events.h"

namespace zeb {

namespace {

// Stand-in choice until the menus are built: a digit picks that item, Esc
// gives 0, any other key the first item.
int PickByKey(ProgramState& s, int items) {
  const KeyCode key = WaitKey(s);
  if (key == kKeyEsc) return 0;
  if (key >= '1' && key < '1' + items) return key - '0';
  return 1;
}

}  // namespace

void StockMenu(ProgramState& s) {
  s.LabelStock = PickByKey(s, 4);
  if (s.LabelStock == 0) QuitSequence(s);
}

void DriveMenu(ProgramState& s) { s.DriveChoice = PickByKey(s, 4); }

void KindMenu(ProgramState& s) { s.ContentKind = PickByKey(s, 7); }

}  // namespace zeb
