#pragma once
// The three menus that choose the job: label stock, drive, content kind.

#include "state/program_state.h"

namespace zeb {

/// Sets LabelStock (1-4); Esc runs the closing sequence.
void StockMenu(ProgramState& s);
/// Sets DriveChoice (1-4, 0 = Esc).
void DriveMenu(ProgramState& s);
/// Sets ContentKind (1-7, 0 = Esc).
void KindMenu(ProgramState& s);

}  // namespace zeb
