#pragma once
// The special-setups dialogue: rule characters and ribbon colours.

#include <string>

#include "state/program_state.h"

namespace zeb {

/// Drive menu item 4; always goes back to the drive menu.
void SpecialSetupsDialogue(ProgramState& s);

/// One ribbon colour chosen from the list beside the question on
/// question_row: the choice 1-8, or 0 for Esc (the list and its arrow then
/// stay on the screen). With a choice, `name` becomes its name to show.
int PickColour(ProgramState& s, int question_row, std::string& name);

}  // namespace zeb
