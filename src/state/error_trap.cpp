/*
 * Keeps just the latest failure's number; a new one overwrites it.
 */
#include "state/error_trap.h"

#include "state/program_state.h"

namespace zeb {

void ErrorTrap(ProgramState& s, int error_number) { s.LastError = error_number; }

}  // namespace zeb
