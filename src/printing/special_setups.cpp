#include "printing/special_setups.h"

namespace zeb {

// Stand-in until the dialogue is built: back to the drive menu at once.
void SpecialSetupsDialogue(ProgramState& s) { (void)s; }

}  // namespace zeb
