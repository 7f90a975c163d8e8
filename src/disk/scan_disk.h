#pragma once
// The disk scan: directory walk, figures, file list and notes file.

#include <cstdint>
#include <string>

#include "state/program_state.h"

namespace zeb {

/// Stage 10: scans the diskette in the drive DirPattern names ("A:*.*"),
/// shows its progress and the totals, and leaves the current drive and
/// directory as they were. A blank disk (or an open drive door) ends in
/// RestartProgram; Esc while the names are collected ends the program.
void ScanDisk(ProgramState& s);

/// Stage 10 with nobody at the keyboard: a blank disk (or an open drive
/// door) gives false, with no message and no restart, the current drive
/// and directory left as they were; else as ScanDisk, and true.
bool ScanDiskUnlessBlank(ProgramState& s);

/// Walks the current directory and everything below it: level 5 is the
/// root, 5 more for each level below; above 45 only "Too many levels" is
/// shown. Files go into FileName (the first 750 found; FileCount counts
/// them all), subdirectories into DirCount.
void WalkDirectory(ProgramState& s, int level);

/// Changes the target drive back to its directory from before the scan
/// (SavedDir), then makes the drive that was current then (SavedDrive)
/// current again.
void RestoreDriveAndDir(ProgramState& s);

/// A totals line: the run of '#' and ',' in format becomes value, right-
/// aligned in as many characters as the run has, with a comma between
/// groups of three digits ("#,###" and 1234 give "1,234").
std::string FormatTotal(const std::string& format, uint32_t value);

}  // namespace zeb
