#include "printing/startup_options.h"

namespace zeb {

// Stand-in until the options are built: every setting keeps its start value.
void ReadStartupOptions(ProgramState& s) { (void)s; }

}  // namespace zeb
