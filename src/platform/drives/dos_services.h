#pragma once
// The program's DOS: drives A: and B: from Drive backends, and C:, the
// current directory, which holds the logo file.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/drives/disk_pile.h"

namespace zeb {

/// True when an 8.3 name matches a DOS search pattern ("*.*", "A?C.*",
/// "This350.txt"), compared as DOS does, without regard to case.
bool MatchesPattern(const std::string& name, const std::string& pattern);

/// True when DOS find-first with this attribute mask returns an entry with
/// these attributes: read-only and archive never matter; an entry with the
/// hidden, system, volume-label or directory bit comes back only when the
/// mask has that bit; a mask of exactly 08h finds the volume label alone;
/// long-name entries never come back.
bool PassesAttributeMask(uint8_t attributes, uint8_t mask);

/// A drive whose root holds one file: the logo file, when there is one.
class LogoDrive : public Drive {
 public:
  /// path: the logo file's host path; empty or naming no file: no logo file.
  explicit LogoDrive(std::string path) : path_(std::move(path)) {}
  /// The logo file read now, once: the drive and its copies (one for each
  /// disk of a batch) give what it held then and never open it again, so
  /// that a run short of descriptors cannot take the file for a missing one.
  static LogoDrive ReadOnce(std::string path);
  bool ListDirectory(const std::string& path, std::vector<DirEntry>& entries) override;
  bool ReadFile(const std::string& path, std::string& contents) override {
    return ReadWholeFileInPieces(path, contents);
  }
  using Drive::ReadFilePieces;
  bool ReadFilePieces(const std::string& path, const std::function<void(std::string_view)>& take,
                      size_t max_bytes) override;
  bool FreeSpace(DiskFreeSpace& space) override;
  std::string ImageFormat() const override { return "folder"; }

 private:
  std::string path_;
  bool kept_ = false;  ///< read once: what follows is used, not the file
  bool exists_ = false, readable_ = false;
  uint32_t size_ = 0;
  std::string bytes_;  ///< its first kMaxTextFileBytes, all the DOS side reads
};

/// The date of the host's clock, in local time: the date DOS reports unless
/// one is given (--date).
DosDate TodaysDate();

class DosServices : public Dos {
 public:
  /// a, b: the diskettes in drives A: and B: (null: an empty drive);
  /// c: the current directory of the program.
  DosServices(std::unique_ptr<Drive> a, std::unique_ptr<Drive> b, std::unique_ptr<Drive> c, DosDate today,
              std::string command_tail);

  int CurrentDrive() override { return current_; }
  void SelectDrive(int drive) override;
  bool CurrentDirectory(int drive, std::string& path) override;
  bool ChangeDirectory(const std::string& path) override;
  bool FindFirst(const std::string& pattern, uint8_t attribute_mask, FindRecord& record) override;
  bool FindNext(FindRecord& record) override;
  bool DiskFree(int drive, DiskFreeSpace& space) override;
  bool VolumeLabel(int drive, std::string& label) override;
  void BeginDiskScan(int drive) override;
  int OpenFile(const std::string& name) override;
  bool ReadByte(int handle, uint8_t& byte) override;
  void CloseFile(int handle) override;
  void ChangeDiskettes() override;
  void DiskLabelled(int drive) override;
  DosDate Today() override { return today_; }
  std::string CommandTail() override { return tail_; }

  /// The first problem each drive without a pile found, as "A: what was
  /// wrong"; empty lines left out.
  std::vector<std::string> Problems() const;

  /// Gives a drive (kDriveA, kDriveB) a pile of diskettes to change: the
  /// first goes in at once, in place of what the drive held.
  void GivePile(int drive, DiskPile pile);
  /// What became of each diskette of each pile: "A: NAME: labelled".
  std::vector<std::string> PileReport() const;

 private:
  static constexpr int kDrives = 3;
  /// drive: 0 = current, 1 = A ... as functions 36h and 47h count.
  Drive* DriveByNumber(int drive, int& index);

  std::array<std::unique_ptr<Drive>, kDrives> drives_;
  std::array<std::string, kDrives> current_dir_;
  std::array<std::optional<DiskPile>, kDrives> piles_;
  std::array<bool, kDrives> read_{};  ///< searched since the diskette went in
  int current_ = kDriveC;
  DosDate today_;
  std::string tail_;
  struct OpenedFile {
    std::string contents;
    size_t pos = 0;
    bool open = false;
  };
  std::vector<OpenedFile> files_;
};

}  // namespace zeb
