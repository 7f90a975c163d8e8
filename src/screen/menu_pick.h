#pragma once
// The menu picker: a framed list with a highlight bar.

#include <string>

#include "state/program_state.h"

namespace zeb {

/// Draws items 1..upper_index (trailing empty items left out) in a double
/// frame of inner width `width` at the cursor, in ScreenFg on ScreenBg, and
/// lets the user move the bar. Returns the entry chosen with Enter, 0 for Esc.
/// items[0] is never shown.
int MenuPick(ProgramState& s, const std::string* items, int upper_index, int width);

}  // namespace zeb
