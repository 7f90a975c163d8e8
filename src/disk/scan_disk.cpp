#include "disk/scan_disk.h"

#include <vector>

#include "disk/disk_requests.h"
#include "disk/file_list.h"
#include "disk/notes_file.h"
#include "screen/text_screen.h"
#include "state/event_pump.h"
#include "state/program_exit.h"

namespace zeb {

namespace {

constexpr int kRootLevel = 5;
constexpr int kLevelStep = 5;
constexpr int kDeepestLevel = 45;  // the eighth level below the root

// SavedDir when DOS could not tell the target drive's current directory:
// the drive is not there, so nothing of it is walked or changed.
const std::string kNoDirectory = "*";

// Puts the files of the current directory into FileName, testing for Esc
// after each one. Only the first 750 files of the disk find room; the rest
// are counted as not listed.
void CollectFiles(ProgramState& s) {
  const int n = CountFiles(s, "*.*");
  int store = s.FileCount;
  s.FileCount += n;
  std::vector<std::string> names(n);
  ListFiles(s, "*.*", names);
  for (const std::string& name : names) {
    ++store;
    if (store <= kMaxFiles) {
      s.FileName[store] = name;
    } else {
      ++s.FilesNotListed;
    }
    if (ReadKey(s) == kKeyEsc) {
      RestoreDriveAndDir(s);
      EndProgram(s, 0);
    }
  }
}

void WalkSubdirs(ProgramState& s, int level) {
  const int m = CountSubdirs(s, "*.*");
  if (m == 0) return;
  s.DirCount += m;
  std::vector<std::string> names(m);
  ListSubdirs(s, "*.*", names);
  const std::string prefix = s.WalkDir.empty() ? "" : "\\" + s.WalkDir;
  for (const std::string& name : names) {
    // Each child is entered by its absolute path, so whatever a child leaves
    // current does not disturb its siblings. A child that cannot be entered
    // is skipped: walking on in this directory would count it twice.
    if (ChangeDir(s, prefix + "\\" + name)) WalkDirectory(s, level + kLevelStep);
  }
}

void BlankDisk(ProgramState& s) {
  Console& con = s.pf.console;
  Tone(s, 250, 2);  // whatever SoundOn says
  ShowLine(con, 15, 23, "Disk is blank or Drive door is open");
  ShowLine(con, 16, 24, "Any key will restart this program");
  WaitKey(s);
  RestoreDriveAndDir(s);
  RestartProgram(s);
}

void ShowTotals(ProgramState& s) {
  Console& con = s.pf.console;
  SetColour(con, 0, 3);
  ShowLine(con, 13, 17, FormatTotal("#,### File(s) Found", static_cast<uint32_t>(s.FileCount)));
  ShowLine(con, 14, 19, FormatTotal("### Directories Found", static_cast<uint32_t>(s.DirCount)));
  ShowLine(con, 15, 11, FormatTotal(" ##,###,### Disk Bytes Free ", s.FreeBytes));
  ShowLine(con, 16, 11, FormatTotal(" ##,###,### Total Disk Space ", s.TotalBytes));
}

}  // namespace

std::string FormatTotal(const std::string& format, uint32_t value) {
  const size_t start = format.find('#');
  if (start == std::string::npos) return format;
  const size_t end = format.find_first_not_of("#,", start);
  const size_t width = (end == std::string::npos ? format.size() : end) - start;
  const std::string digits = std::to_string(value);
  std::string number;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) number += ',';
    number += digits[i];
  }
  // A number wider than its field takes the room it needs.
  if (number.size() < width) number.insert(0, width - number.size(), ' ');
  return format.substr(0, start) + number + format.substr(start + width);
}

void RestoreDriveAndDir(ProgramState& s) {
  if (s.SavedDir != kNoDirectory) ChangeDir(s, "\\" + s.SavedDir);
  if (!s.DriveLetter.empty()) SelectDrive(s, std::string(1, static_cast<char>(s.SavedDrive)));
}

void WalkDirectory(ProgramState& s, int level) {
  if (level > kDeepestLevel) {
    Print(s.pf.console, "Too many levels");
    EndLine(s.pf.console);
    return;
  }
  s.WalkDir = GetCurrentDir(s, "");
  CollectFiles(s);
  WalkSubdirs(s, level);
}

namespace {

// The scan up to its walk: false when the walk found neither a file nor a
// directory.
bool WalkDisk(ProgramState& s) {
  Console& con = s.pf.console;
  SetColour(con, 14, 1);
  Show(con, 25, 31, "Press F10 to Quit");
  s.DriveLetter = s.DirPattern.substr(0, 1);
  s.DirPattern = s.DirPattern.size() > 2 ? s.DirPattern.substr(2) : "";

  s.ScreenFg = 4;
  s.ScreenBg = 3;
  SetColour(con, s.ScreenFg, s.ScreenBg);
  ShowLine(con, 6, 48, "Searching Disk");
  Click(s);

  s.SavedDir = GetCurrentDir(s, s.DriveLetter);
  s.SavedDrive = GetCurrentDrive(s);
  s.FileCount = 0;
  s.DirCount = 0;
  s.FilesNotListed = 0;
  // A drive that cannot tell its current directory is not there: it is
  // neither selected nor walked, and so reads as blank.
  // The searches of the walk, the notes, the free space and the volume
  // label after the scan all read the disk as it was when the scan began,
  // each directory once.
  BeginDiskScan(s, s.DriveLetter);
  if (s.SavedDir != kNoDirectory) {
    SelectDrive(s, s.DriveLetter);
    ChangeDir(s, "\\");
    WalkDirectory(s, kRootLevel);
  }
  return s.FileCount > 0 || s.DirCount > 0;
}

// The scan after its walk: the file list, the notes file and the totals.
void FinishScan(ProgramState& s) {
  Console& con = s.pf.console;
  SortFileList(s);
  Click(s);
  FormatFileCells(s);
  StackFileLines(s);
  ChangeDir(s, "\\");
  ReadNotesFile(s);
  Pause(s, 1);
  RestoreDriveAndDir(s);

  GetDiskFree(s, s.DriveLetter);
  s.FreeBytes = uint32_t{s.SectorsPerCluster} * s.BytesPerSector * s.FreeClusters;
  s.TotalBytes = uint32_t{s.SectorsPerCluster} * s.BytesPerSector * s.TotalClusters;
  ShowTotals(s);

  Locate(con, 18, 31);
  Click(s);
  Pause(s, 1);
}

}  // namespace

void ScanDisk(ProgramState& s) {
  if (!WalkDisk(s)) BlankDisk(s);
  FinishScan(s);
}

bool ScanDiskUnlessBlank(ProgramState& s) {
  if (!WalkDisk(s)) {
    RestoreDriveAndDir(s);
    return false;
  }
  FinishScan(s);
  return true;
}

}  // namespace zeb
