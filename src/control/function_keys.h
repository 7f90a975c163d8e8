#pragma once
// The function keys F2-F10, the setting toggles and the status panel.

#include "state/program_state.h"

namespace zeb {

/// Stage 4: for F2 to F10 in turn, enables the key and binds its handler.
void BindFunctionKeys(ProgramState& s);

/// F5, F7, F6: flip SoundOn, SortFiles, EdgeTitle between 0 and 1 and show
/// the new word; nothing at all for any other value.
void SoundToggle(ProgramState& s);
void SortToggle(ProgramState& s);
void EdgeToggle(ProgramState& s);
/// F4: CGA colours <-> EGA colours; nothing in the monochrome scheme.
void EgaToggle(ProgramState& s);
/// F3: CGA colours <-> monochrome; nothing in the EGA scheme.
void MonoToggle(ProgramState& s);
/// F2: writes the status words again from the settings.
void StatusRedraw(ProgramState& s);

}  // namespace zeb
