#include "disk/scan_disk.h"

namespace zeb {

// Stand-in until the scan is built: only the drive letter.
void ScanDisk(ProgramState& s) { s.DriveLetter = s.DirPattern.substr(0, 1); }

}  // namespace zeb
