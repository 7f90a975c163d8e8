/*
 * Keeps only the latest error number and returns, so callers carry on.
 */
#include "control/error_trap.h"

#include "control/program_state.h"

namespace zeb {

void ErrorTrap(ProgramState& s, int error_number) { s.LastError = error_number; }

}  // namespace zeb
