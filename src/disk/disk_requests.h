#pragma once
// The DOS requests of the disk scan: drives, directories, the four
// directory searches and the free space. A request that DOS refuses goes
// to ErrorTrap and has no effect.

#include <string>
#include <vector>

#include "state/program_state.h"

namespace zeb {

/// The number of ordinary files (mask 0: read-only and archive ones
/// included, hidden, system, directories and the label left out) of the
/// current directory that match the pattern.
int CountFiles(ProgramState& s, const std::string& pattern);
/// Their names, in directory order, into list from its first element; the
/// list was sized by CountFiles and is never filled beyond its size.
void ListFiles(ProgramState& s, const std::string& pattern, std::vector<std::string>& list);
/// The number of subdirectories (attribute byte exactly 10h, name not
/// starting with a dot) of the current directory; a directory that also
/// carries another bit is not one of them.
int CountSubdirs(ProgramState& s, const std::string& pattern);
/// Their names, as ListFiles does.
void ListSubdirs(ProgramState& s, const std::string& pattern, std::vector<std::string>& list);

/// The character code of the current drive (A = 65).
int GetCurrentDrive(ProgramState& s);
/// Makes the drive of a letter ("A") current.
void SelectDrive(ProgramState& s, const std::string& letter);
/// The current directory of a drive ("A"; empty: the current drive)
/// without drive and leading backslash, empty for the root; "*" when DOS
/// reports nothing (an invalid drive).
std::string GetCurrentDir(ProgramState& s, const std::string& letter);
/// Changes the current directory of the current drive; false (after
/// ErrorTrap) when DOS refuses, and the directory stays what it was.
bool ChangeDir(ProgramState& s, const std::string& path);
/// Tells DOS that a scan of a drive ("A") begins: it reads each directory
/// once from now on.
void BeginDiskScan(ProgramState& s, const std::string& letter);
/// Fills SectorsPerCluster, FreeClusters, BytesPerSector and TotalClusters
/// for a drive ("A"; empty: the current drive).
void GetDiskFree(ProgramState& s, const std::string& letter);
/// The volume label of a drive ("A"): when the drive has one and target
/// holds at least 11 characters, its 11 blank-padded characters replace the
/// first 11 of target; otherwise target stays as it was.
void GetVol(Dos& dos, const std::string& drive_letter, std::string& target);

}  // namespace zeb
