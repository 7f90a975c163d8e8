#include "control/logo_file.h"

namespace zeb {

// Stand-in until the logo file is built: no logo lines.
void ReadLogoFile(ProgramState& s) { (void)s; }

}  // namespace zeb
