#pragma once
// What the menu, the line editor and the prompts share: their colours and
// the wait for a key while function-key handlers may run.

#include "platform/keyboard.h"
#include "state/program_state.h"

namespace zeb {

/// A widget never draws black on black: ScreenFg becomes 7 when ScreenFg
/// and ScreenBg are both 0.
void KeepColoursVisible(ProgramState& s);

/// Sets the colour to ScreenFg on ScreenBg.
void UseScreenColours(ProgramState& s);

/// Waits for a key of a field whose cursor belongs at (row, col). Before
/// each read, and again once the key has come, the colour is set to
/// ScreenFg on ScreenBg and the cursor put at (row, col): a function-key
/// handler that ran meanwhile leaves the cursor at (PromptRow, PromptCol)
/// and may change the colour, and the key must act where the field is.
KeyCode ReadFieldKey(ProgramState& s, int row, int col);

/// Colour 7 on 0 and the cursor hidden: how every field entry ends.
void EndFieldEntry(ProgramState& s);

}  // namespace zeb
