#pragma once
// The disk scan: directory walk, figures, file list and notes file.

#include "control/program_state.h"

namespace zeb {

/// Stage 10: scans the diskette in the drive DirPattern names.
void ScanDisk(ProgramState& s);

}  // namespace zeb
