#pragma once
// The DOS services the program uses: drives, directories, searches, files.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/drive.h"

namespace zeb {

/// The disk transfer area of one directory search: the entry found, and
/// where the search stands.
struct FindRecord {
  uint8_t attributes = 0;  ///< offset 21 of the DOS record
  std::string name;        ///< offset 30, the 8.3 name
  uint32_t size = 0;
  // Search state, private to the DOS services.
  std::vector<DirEntry> matches;
  size_t next = 0;
};

struct DosDate {
  int year = 1980;
  int month = 1;
  int day = 1;
};

/// Drive numbers as DOS counts them in function 19h and 0Eh: 0 = A.
inline constexpr int kDriveA = 0;
inline constexpr int kDriveB = 1;
inline constexpr int kDriveC = 2;

/// The DOS services of interrupt 21h that the program calls. Abstract so
/// that tests can offer any disks; the program's own implementation serves
/// drives A: and B: from Drive backends and the current directory C: where
/// the logo file lives.
/// The most of a text file the program reads: far more than the notes
/// file's 11 fields and the logo file's 22 can use.
inline constexpr size_t kMaxTextFileBytes = 64 * 1024;

class Dos {
 public:
  virtual ~Dos() = default;

  /// 19h: the current drive, 0 = A.
  virtual int CurrentDrive() = 0;
  /// 0Eh: makes a drive current (0 = A); an unknown drive changes nothing.
  virtual void SelectDrive(int drive) = 0;
  /// 47h: the current directory of a drive (0 = current, 1 = A, 2 = B),
  /// without drive and leading backslash. False for an invalid drive.
  virtual bool CurrentDirectory(int drive, std::string& path) = 0;
  /// 3Bh: changes the current directory of the current drive. The path may
  /// be absolute ("\SUB") or relative. False when it does not exist, or
  /// when the new current directory would not fit the 64 bytes of 47h (63
  /// characters and the NUL).
  virtual bool ChangeDirectory(const std::string& path) = 0;
  /// 4Eh: the first entry of the current directory of the current drive
  /// that matches the pattern ("*.*", a name) and passes the attribute
  /// mask as DOS filters it. False when there is none, whatever the reason.
  virtual bool FindFirst(const std::string& pattern, uint8_t attribute_mask, FindRecord& record) = 0;
  /// 4Fh: the next entry of the same search.
  virtual bool FindNext(FindRecord& record) = 0;
  /// 36h: free and total space of a drive (0 = current, 1 = A).
  virtual bool DiskFree(int drive, DiskFreeSpace& space) = 0;
  /// 11h with an extended FCB, attribute 08h: the volume label of a drive
  /// (1 = A) as its 11 blank-padded characters. False when it has none.
  virtual bool VolumeLabel(int drive, std::string& label) = 0;

  /// Opens a file of the current directory for reading; -1 when it cannot.
  /// Only its first kMaxTextFileBytes bytes are read: the text files the
  /// program reads (the notes file, the logo file) are a few fields of at
  /// most 255 characters, and a larger file ends there.
  virtual int OpenFile(const std::string& name) = 0;
  /// The next byte of an open file; false at its end or on an error.
  virtual bool ReadByte(int handle, uint8_t& byte) = 0;
  virtual void CloseFile(int handle) = 0;

  /// Not DOS, but the person at the machine: takes out every diskette that
  /// was read since it went in and puts in the next one they have ready
  /// for that drive, if they have one. The program calls it each time it
  /// comes back to the drive menu.
  virtual void ChangeDiskettes() {}
  /// Tells the person that the diskette in a drive (1 = A, 2 = B) got its labels.
  virtual void DiskLabelled(int /*drive*/) {}
  /// Not a DOS function: DOS keeps the directory sectors it read in its
  /// buffers, and this asks the same of a drive (1 = A, 2 = B) for a disk
  /// scan: what was kept is read anew, then each directory is read once and
  /// kept as it was read until the next scan of that drive.
  virtual void BeginDiskScan(int /*drive*/) {}

  /// 2Ah: today's date.
  virtual DosDate Today() = 0;
  /// The command tail as DOS hands it to the program.
  virtual std::string CommandTail() = 0;
};

}  // namespace zeb
