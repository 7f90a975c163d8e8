#pragma once
// The special-setups dialogue: rule characters and ribbon colours.

#include "control/program_state.h"

namespace zeb {

/// Drive menu item 4; always goes back to the drive menu.
void SpecialSetupsDialogue(ProgramState& s);

}  // namespace zeb
