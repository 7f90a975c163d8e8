/*
 * Wraps the DOS calls behind the disk scan, so that callers pass drive letters and patterns and
 * DOS errors go to ErrorTrap. Counting and listing run the same search with the same filter, which
 * is why a caller counts first, sizes its vector from the count and then lists.
 */
#include "disk/disk_requests.h"

#include <cctype>

#include "state/error_trap.h"

namespace zeb {

namespace {

constexpr uint8_t kFilesMask = 0;
constexpr uint8_t kSubdirsMask = kAttrDirectory;

// Drive numbers of functions 36h and 47h: 0 = current, 1 = A.
int DriveNumber(const std::string& letter) {
  if (letter.empty()) return 0;
  // "A" is 65 and gives 1, "b" is raised to "B" and gives 2. The cast keeps toupper defined for
  // characters above 127.
  return std::toupper(static_cast<unsigned char>(letter[0])) - 64;
}

bool IsSubdir(const FindRecord& found) {
  // A DOS search with the directory mask returns ordinary files as well, so the attribute is
  // tested again here. Dropping names that start with a dot keeps "." and ".." out; a walk that
  // entered them would never get below its own level.
  return found.attributes == kAttrDirectory && !found.name.empty() && found.name[0] != '.';
}

// Runs one search through its own disk transfer area and hands every entry
// returned to take, until DOS finds no more or take says to stop.
template <typename Take>
void Search(ProgramState& s, const std::string& pattern, uint8_t mask, Take take) {
  FindRecord dta;
  for (bool found = s.pf.dos.FindFirst(pattern, mask, dta); found; found = s.pf.dos.FindNext(dta)) {
    if (!take(dta)) return;
  }
}

}  // namespace

int CountFiles(ProgramState& s, const std::string& pattern) {
  int count = 0;
  Search(s, pattern, kFilesMask, [&](const FindRecord&) {
    ++count;
    return true;
  });
  return count;
}

void ListFiles(ProgramState& s, const std::string& pattern, std::vector<std::string>& list) {
  size_t next = 0;
  Search(s, pattern, kFilesMask, [&](const FindRecord& found) {
    // Stops the search if it finds more names than the count promised; if it finds fewer, the
    // remaining elements keep what they held.
    if (next >= list.size()) return false;
    list[next++] = found.name;
    return true;
  });
}

int CountSubdirs(ProgramState& s, const std::string& pattern) {
  int count = 0;
  Search(s, pattern, kSubdirsMask, [&](const FindRecord& found) {
    if (IsSubdir(found)) ++count;
    return true;
  });
  return count;
}

void ListSubdirs(ProgramState& s, const std::string& pattern, std::vector<std::string>& list) {
  size_t next = 0;
  Search(s, pattern, kSubdirsMask, [&](const FindRecord& found) {
    if (!IsSubdir(found)) return true;
    if (next >= list.size()) return false;
    list[next++] = found.name;
    return true;
  });
}

int GetCurrentDrive(ProgramState& s) { return s.pf.dos.CurrentDrive() + 65; }

void SelectDrive(ProgramState& s, const std::string& letter) {
  if (letter.empty()) return;
  // Drives count from 0 here, so "A" gives 0, one less than DriveNumber gives.
  s.pf.dos.SelectDrive(std::toupper(static_cast<unsigned char>(letter[0])) - 65);
}

std::string GetCurrentDir(ProgramState& s, const std::string& letter) {
  std::string path;
  if (!s.pf.dos.CurrentDirectory(DriveNumber(letter), path)) {
    ErrorTrap(s, kErrorDiskNotReady);
    // An empty path already means the root, so failure needs a mark of its own; the scan compares
    // against it before walking or restoring anything.
    return "*";
  }
  return path;
}

bool ChangeDir(ProgramState& s, const std::string& path) {
  if (s.pf.dos.ChangeDirectory(path)) return true;
  ErrorTrap(s, kErrorPathNotFound);
  return false;
}

void BeginDiskScan(ProgramState& s, const std::string& letter) {
  s.pf.dos.BeginDiskScan(DriveNumber(letter));
}

void GetDiskFree(ProgramState& s, const std::string& letter) {
  DiskFreeSpace space;
  if (!s.pf.dos.DiskFree(DriveNumber(letter), space)) {
    // No figures of an earlier diskette may stand for this one.
    ErrorTrap(s, kErrorDiskNotReady);
    space = {};
  }
  s.SectorsPerCluster = space.sectors_per_cluster;
  s.FreeClusters = space.free_clusters;
  s.BytesPerSector = space.bytes_per_sector;
  s.TotalClusters = space.total_clusters;
}

void GetVol(Dos& dos, const std::string& drive_letter, std::string& target) {
  if (drive_letter.empty()) return;
  std::string label;
  // Without a label, or with a target too short, nothing is written; characters from the twelfth
  // on are kept in either case.
  if (!dos.VolumeLabel(DriveNumber(drive_letter), label) || target.size() < 11) return;
  target.replace(0, 11, label.substr(0, 11));
}

}  // namespace zeb
