/*
 * Answers the program's file and drive calls from three Drive backends, numbered 0 to 2 inside,
 * with one current directory for each. Searches and opens both list a directory through the
 * backend and match names here, so case and wildcards work alike on folders and images. FindFirst
 * keeps its whole result in the caller's record and marks the drive as read; ChangeDiskettes
 * relies on that mark to decide whether a pile moves on. Opened files are held whole in memory and
 * read a byte at a time.
 */
#include "platform/drives/dos_services.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "platform/text/cp437.h"

namespace zeb {

namespace {

// A name in upper case as DOS compares names: with the code page's own
// case table.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(Cp437Upper(c)); });
  return text;
}

using Fcb = std::array<char, 11>;

// A name or pattern as the 11 characters of a directory entry, upper case:
// name blank-padded to 8, extension to 3; '*' fills the rest of its part
// with '?'.
Fcb FcbForm(std::string_view text) {
  Fcb fcb;
  fcb.fill(' ');
  // The last dot splits the name: "A.B.C" has the base "A.B" and the extension "C". The two dot
  // entries stay whole, or they would lose their dots to an empty extension.
  const size_t dot = text.rfind('.');
  const bool dotted = dot != std::string_view::npos && text != "." && text != "..";
  const std::string_view base = dotted ? text.substr(0, dot) : text;
  const std::string_view ext = dotted ? text.substr(dot + 1) : std::string_view();
  const auto fill = [&](std::string_view part, size_t start, size_t width) {
    for (size_t i = 0; i < width && i < part.size(); ++i) {
      if (part[i] == '*') {
        std::fill(fcb.begin() + start + i, fcb.begin() + start + width, '?');
        return;
      }
      fcb[start + i] = static_cast<char>(Cp437Upper(static_cast<unsigned char>(part[i])));
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return fcb;
}

// A search pattern, made ready once for the names of a whole directory.
class NamePattern {
 public:
  explicit NamePattern(const std::string& pattern) : pattern_(pattern), fcb_(FcbForm(pattern)) {}
  bool Matches(const std::string& name) const {
    // Split into 11 characters, patterns such as "?" would match these two as well; only the two
    // full wildcards or the very name find them.
    if (name == "." || name == "..") return pattern_ == "*.*" || pattern_ == "*" || pattern_ == name;
    const Fcb n = FcbForm(name);
    for (size_t i = 0; i < n.size(); ++i) {
      // '?' also matches the padding blank, so "A?.TXT" finds "A.TXT" and "*.*" finds a name
      // without an extension.
      if (fcb_[i] != '?' && fcb_[i] != n[i]) return false;
    }
    return true;
  }

 private:
  // Only a reference: the string given to the constructor must outlive this object.
  const std::string& pattern_;
  Fcb fcb_;
};

constexpr size_t kMaxCurrentDirectory = 63;

// The root is the empty string and paths have no leading backslash: "" and "A" give "A", then "B"
// gives "A\B".
std::string JoinPath(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : dir + "\\" + name;
}

}  // namespace

bool MatchesPattern(const std::string& name, const std::string& pattern) {
  return NamePattern(pattern).Matches(name);
}

bool PassesAttributeMask(uint8_t attributes, uint8_t mask) {
  // Must come first: a long-name entry has the volume-label bit set too, and would pass the test
  // for mask 08h below.
  if (IsLongNameEntry(attributes)) return false;
  if (mask == kAttrVolumeLabel) return (attributes & kAttrVolumeLabel) != 0;
  // Read-only and archive never matter; every other bit the entry has must
  // be in the mask.
  const uint8_t special = attributes & (kAttrHidden | kAttrSystem | kAttrVolumeLabel | kAttrDirectory);
  // A hidden directory (12h) under mask 10h leaves 02h and is refused; under mask 12h nothing is
  // left and it passes.
  return (special & ~mask) == 0;
}

LogoDrive LogoDrive::ReadOnce(std::string path) {
  LogoDrive logo(std::move(path));
  std::vector<DirEntry> entries;
  logo.ListDirectory("", entries);
  logo.exists_ = !entries.empty();
  if (logo.exists_) logo.size_ = entries[0].size;
  // A file that exists but cannot be read is still listed with its size, while reading it fails;
  // bytes gathered before the failure are never handed out.
  logo.readable_ = logo.exists_ && logo.ReadFilePieces(
                                       "MYLOGO.TXT", [&](std::string_view piece) { logo.bytes_.append(piece); },
                                       kMaxTextFileBytes);
  // Set last: from here on both methods answer from the fields, so the listing and the read above
  // have to reach the real file first.
  logo.kept_ = true;
  return logo;
}

// Only the root can be listed. Without a logo file that still succeeds, with no entries.
bool LogoDrive::ListDirectory(const std::string& path, std::vector<DirEntry>& entries) {
  entries.clear();
  if (!path.empty()) return false;
  struct stat info {};
  if (kept_) {
    if (exists_) entries.push_back({"MYLOGO.TXT", kAttrArchive, size_});
  } else if (!path_.empty() && stat(path_.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    entries.push_back({"MYLOGO.TXT", kAttrArchive, static_cast<uint32_t>(info.st_size)});
  }
  return true;
}

bool LogoDrive::ReadFilePieces(const std::string& path, const std::function<void(std::string_view)>& take,
                               size_t max_bytes) {
  if (path != "MYLOGO.TXT" || path_.empty()) return false;
  if (kept_) {
    if (readable_) take(std::string_view(bytes_).substr(0, max_bytes));
    return readable_;
  }
  // Read with stdio: a run that uses no C++ stream never sets up their locale.
  std::FILE* file = std::fopen(path_.c_str(), "rb");
  if (!file) return false;
  char buffer[4096];
  // got starts at 1 only to enter the loop. With max_bytes 10000 and a longer file the reads are
  // 4096, 4096 and 1808 bytes; a shorter file ends the loop with a read of 0, which hands over one
  // empty piece.
  for (size_t left = max_bytes, got = 1; left > 0 && got > 0; left -= got) {
    got = std::fread(buffer, 1, std::min(sizeof buffer, left), file);
    take(std::string_view(buffer, got));
  }
  // fread gives a short count both at the end of the file and on an error; only ferror tells them
  // apart. By then take has already had the pieces before the error.
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

bool LogoDrive::FreeSpace(DiskFreeSpace& space) {
  space = {8, 0, 512, 0};
  return true;
}

DosDate TodaysDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

DosServices::DosServices(std::unique_ptr<Drive> a, std::unique_ptr<Drive> b, std::unique_ptr<Drive> c,
                         DosDate today, std::string command_tail)
    : today_(today), tail_(std::move(command_tail)) {
  drives_[kDriveA] = std::move(a);
  drives_[kDriveB] = std::move(b);
  drives_[kDriveC] = std::move(c);
}

// index is set even when the result is null, and may then be out of range. Null stands for a bad
// number as well as for an empty drive.
Drive* DosServices::DriveByNumber(int drive, int& index) {
  index = drive == 0 ? current_ : drive - 1;
  if (index < 0 || index >= kDrives) return nullptr;
  return drives_[index].get();
}

// Counts from 0 = A, unlike the calls where 0 means the current drive. An empty drive can be
// selected; a number out of range changes nothing.
void DosServices::SelectDrive(int drive) {
  if (drive >= 0 && drive < kDrives) current_ = drive;
}

bool DosServices::CurrentDirectory(int drive, std::string& path) {
  const int index = drive == 0 ? current_ : drive - 1;
  if (index < 0 || index >= kDrives) return false;
  path = current_dir_[index];
  return true;
}

// Works the path out as a list of parts, then lists the result to prove that it exists, and stores
// it only after that, so a failure leaves the current directory as it was. From "A\B", "..\c"
// gives "A\C"; ".." at the root fails.
bool DosServices::ChangeDirectory(const std::string& path) {
  Drive* drive = drives_[current_].get();
  if (!drive || path.empty()) return false;
  if (path.size() >= 2 && path[1] == ':') return false;  // the program passes no drive
  std::vector<std::string> parts;
  if (path[0] != '\\') parts = SplitDrivePath(current_dir_[current_]);
  for (const std::string& part : SplitDrivePath(path)) {
    if (part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
      continue;
    }
    parts.push_back(Upper(part));
  }
  std::string joined;
  for (const std::string& part : parts) joined = JoinPath(joined, part);
  // Function 47h hands the current directory back in 64 bytes, the path
  // without its leading backslash and a NUL: DOS refuses a longer one.
  if (joined.size() > kMaxCurrentDirectory) return false;
  std::vector<DirEntry> entries;
  if (!drive->ListDirectory(joined, entries)) return false;
  current_dir_[current_] = joined;
  return true;
}

bool DosServices::FindFirst(const std::string& pattern, uint8_t attribute_mask, FindRecord& record) {
  int index = current_;
  std::string name_pattern = pattern;
  if (pattern.size() >= 2 && pattern[1] == ':') {
    index = std::toupper(static_cast<unsigned char>(pattern[0])) - 'A';
    // The rest is matched as a bare name in that drive's current directory; a directory in the
    // pattern is not followed.
    name_pattern = pattern.substr(2);
    if (index < 0 || index >= kDrives) return false;
  }
  record.matches.clear();
  record.next = 0;
  // Set before the drive is looked at, so a diskette that cannot be listed counts as read too and
  // ChangeDiskettes does not get stuck on it.
  read_[index] = true;
  Drive* drive = drives_[index].get();
  std::vector<DirEntry> entries;
  if (!drive || !drive->ListDirectory(current_dir_[index], entries)) return false;
  const NamePattern wanted(name_pattern);
  for (DirEntry& entry : entries) {
    if (PassesAttributeMask(entry.attributes, attribute_mask) && wanted.Matches(entry.name)) {
      record.matches.push_back(std::move(entry));
    }
  }
  return FindNext(record);
}

// Works from the record alone, so a search goes on unharmed when the drive or its directory
// changes. At the end the record keeps the last entry's fields.
bool DosServices::FindNext(FindRecord& record) {
  if (record.next >= record.matches.size()) return false;
  const DirEntry& entry = record.matches[record.next++];
  record.attributes = entry.attributes;
  record.name = entry.name;
  record.size = entry.size;
  return true;
}

bool DosServices::DiskFree(int drive, DiskFreeSpace& space) {
  int index = 0;
  Drive* d = DriveByNumber(drive, index);
  return d && d->FreeSpace(space);
}

bool DosServices::VolumeLabel(int drive, std::string& label) {
  int index = 0;
  Drive* d = DriveByNumber(drive, index);
  std::vector<DirEntry> entries;
  if (!d || !d->ListDirectory("", entries)) return false;
  for (const DirEntry& entry : entries) {
    // The label entry: attribute 08h, with or without the archive bit.
    if ((entry.attributes & ~kAttrArchive) == kAttrVolumeLabel) {
      // The caller gets exactly 11 characters, the width of a directory entry's name, padded with
      // blanks.
      label = entry.name.substr(0, 11);
      label.resize(11, ' ');
      return true;
    }
  }
  return false;
}

void DosServices::BeginDiskScan(int drive) {
  int index = 0;
  if (Drive* d = drive == 0 ? nullptr : DriveByNumber(drive, index)) d->BeginScan();
}

int DosServices::OpenFile(const std::string& name) {
  Drive* drive = drives_[current_].get();
  std::vector<DirEntry> entries;
  if (!drive || !drive->ListDirectory(current_dir_[current_], entries)) return -1;
  for (const DirEntry& entry : entries) {
    if ((entry.attributes & (kAttrDirectory | kAttrVolumeLabel)) || IsLongNameEntry(entry.attributes))
      continue;
    // The listing supplies the name as the backend spells it, which the read below needs where
    // case matters, as in a host folder.
    if (Upper(entry.name) != Upper(name)) continue;
    OpenedFile file;
    const auto keep = [&](std::string_view piece) { file.contents.append(piece); };
    if (!drive->ReadFilePieces(JoinPath(current_dir_[current_], entry.name), keep, kMaxTextFileBytes))
      return -1;
    // Text written on the host is likely UTF-8 with Linux line ends; a
    // diskette's is code page 437 with DOS ones, and is read as it is.
    if (drive->ImageFormat() == "folder") file.contents = HostLineEndsToDos(HostTextToCp437(file.contents));
    file.open = true;
    // The handle is the index in files_. Slots are not used again, so an old handle cannot come to
    // mean a later file.
    files_.push_back(std::move(file));
    return static_cast<int>(files_.size()) - 1;
  }
  return -1;
}

bool DosServices::ReadByte(int handle, uint8_t& byte) {
  if (handle < 0 || handle >= static_cast<int>(files_.size())) return false;
  OpenedFile& file = files_[handle];
  if (!file.open || file.pos >= file.contents.size()) return false;
  byte = static_cast<uint8_t>(file.contents[file.pos++]);
  return true;
}

void DosServices::CloseFile(int handle) {
  if (handle < 0 || handle >= static_cast<int>(files_.size())) return;
  // Frees the contents but keeps the slot: erasing it would shift the handles of the files opened
  // later.
  files_[handle] = OpenedFile{};
}

void DosServices::GivePile(int drive, DiskPile pile) {
  if (drive != kDriveA && drive != kDriveB) return;
  piles_[drive] = std::move(pile);
  drives_[drive] = piles_[drive]->Next(nullptr);
  current_dir_[drive].clear();
  read_[drive] = false;
}

void DosServices::ChangeDiskettes() {
  for (int i : {kDriveA, kDriveB}) {
    if (!piles_[i] || !read_[i]) continue;
    // The old diskette is still alive while Next is given it; the assignment destroys it
    // afterwards. The new one starts at its root, not yet read.
    drives_[i] = piles_[i]->Next(drives_[i].get());
    current_dir_[i].clear();
    read_[i] = false;
  }
}

// drive counts from 1 = A here, whereas GivePile takes the index from 0.
void DosServices::DiskLabelled(int drive) {
  const int index = drive - 1;
  if ((index == kDriveA || index == kDriveB) && piles_[index]) piles_[index]->Labelled();
}

std::vector<std::string> DosServices::PileReport() const {
  std::vector<std::string> lines;
  for (int i : {kDriveA, kDriveB}) {
    if (!piles_[i]) continue;
    for (const std::string& line : piles_[i]->Report(drives_[i].get()))
      lines.push_back(std::string(1, static_cast<char>('A' + i)) + ": " + line);
  }
  return lines;
}

std::vector<std::string> DosServices::Problems() const {
  std::vector<std::string> problems;
  for (int i = 0; i < kDrives; ++i) {
    if (drives_[i] && !piles_[i] && !drives_[i]->Problem().empty()) {
      problems.push_back(std::string(1, static_cast<char>('A' + i)) + ": " + drives_[i]->Problem());
    }
  }
  return problems;
}

}  // namespace zeb
