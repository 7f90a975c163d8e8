#pragma once
// A diskette in a drive, read only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

/// Directory-entry attribute bits, as stored on a FAT disk.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolumeLabel = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;
inline constexpr uint8_t kAttrLongName = 0x0F;

/// A piece of a long name: the low four bits set, directory and archive
/// clear (the two top bits do not count). DOS never shows these.
inline constexpr bool IsLongNameEntry(uint8_t attributes) { return (attributes & 0x3F) == kAttrLongName; }

/// One directory entry as DOS sees it: the 8.3 name ("NAME.EXT", no
/// padding; a volume label as its 11 characters without a dot).
struct DirEntry {
  std::string name;
  uint8_t attributes = 0;
  uint32_t size = 0;
};

/// What the archivist's catalogue records of an entry beyond what DOS
/// shows: the date and time as stored (DOS packed form; 0 when the drive
/// keeps none) and the long name (UTF-8) where the disk holds one.
struct EntryDetails {
  DirEntry entry;
  uint16_t date = 0;  ///< bits 15-9 year - 1980, 8-5 month, 4-0 day
  uint16_t time = 0;  ///< bits 15-11 hours, 10-5 minutes, 4-0 seconds / 2
  std::string long_name;
  /// The case of an 8.3 name without a long name, as the entry's byte 12
  /// keeps it: kLowerCaseBase, kLowerCaseExtension.
  uint8_t case_bits = 0;
};
inline constexpr uint8_t kLowerCaseBase = 0x08;
inline constexpr uint8_t kLowerCaseExtension = 0x10;

/// The volume as its boot sector describes it, for the catalogue.
struct VolumeDetails {
  std::string oem_name;     ///< blank-trimmed; empty when there is none
  bool has_serial = false;  ///< only disks with an extended boot record have one
  uint32_t serial = 0;
  std::string file_system;  ///< "FAT12", "FAT16"
  uint32_t bytes_per_sector = 0;
  uint32_t sectors_per_cluster = 0;
  uint32_t total_sectors = 0;
  uint32_t clusters = 0;
};

/// What DOS function 36h reports for a drive.
struct DiskFreeSpace {
  uint16_t sectors_per_cluster = 0;
  uint16_t free_clusters = 0;
  uint16_t bytes_per_sector = 0;
  uint16_t total_clusters = 0;
};

/// The file system on a diskette. Abstract so that an image file, a block
/// device and a host directory can all be a diskette. Nothing is ever
/// written. Paths are absolute without the leading backslash: "" is the
/// root, "SUB\\DEEP" a subdirectory; names in upper case.
class Drive {
 public:
  virtual ~Drive() = default;
  /// The entries of a directory in their order on the disk, "." and ".."
  /// and the volume label included, deleted and long-name entries left out.
  /// False when the directory cannot be read.
  virtual bool ListDirectory(const std::string& path, std::vector<DirEntry>& entries) = 0;
  /// The whole contents of a file. False when it cannot be read.
  virtual bool ReadFile(const std::string& path, std::string& contents) = 0;
  /// The contents of a file a piece at a time, each handed to take as it
  /// is read, so that a large file need not be held whole; at most
  /// max_bytes of it, nothing beyond them being read. False when it cannot
  /// be read (the pieces given so far stay given). By default ReadFile's
  /// contents in one piece.
  virtual bool ReadFilePieces(const std::string& path, const std::function<void(std::string_view)>& take,
                              size_t max_bytes);
  /// The whole file a piece at a time.
  bool ReadFilePieces(const std::string& path, const std::function<void(std::string_view)>& take) {
    return ReadFilePieces(path, take, SIZE_MAX);
  }
  /// Free and total space. False when the disk cannot be read.
  virtual bool FreeSpace(DiskFreeSpace& space) = 0;
  /// The first problem found on the disk (a damaged image), or empty.
  virtual std::string Problem() const { return {}; }
  /// Whether the problem is damage to a diskette; false for a file that
  /// holds no diskette at all.
  virtual bool ProblemIsDamage() const { return true; }

  /// What the diskette is kept in, by a short name: "raw", "imd", "td0",
  /// "cqm", "dsk", "edsk", "folder" or "device", with "+gz", "+xz", "+bz2"
  /// or "+zip" for an image that came compressed or archived. Empty when
  /// the drive does not know.
  virtual std::string ImageFormat() const { return {}; }
  /// The image file as given (a member of an archive as "ARCHIVE:MEMBER").
  virtual std::string ImageName() const { return {}; }
  /// The bytes of the image file (or block device) ImageName names, as
  /// stored, a piece at a time: those the disk was read from when the
  /// drive holds them, else read from the file. False when it cannot be
  /// read to its end (the pieces given so far stay given).
  virtual bool ReadImagePieces(const std::function<void(std::string_view)>& take);
  /// The entries of a directory as ListDirectory gives them, with what the
  /// catalogue records of each. By default without dates or long names.
  virtual bool ListDirectoryDetails(const std::string& path, std::vector<EntryDetails>& entries);
  /// What the boot sector says of the volume. False when the drive has none
  /// to tell of (by default, and when the disk cannot be read).
  virtual bool ReadVolumeDetails(VolumeDetails& /*details*/) { return false; }
  /// The catalogue's fixity of the disk itself: every sector the medium
  /// holds, in order, a piece at a time, whatever form the image came in.
  /// False when there are no sectors (a folder) or one cannot be read.
  virtual bool ReadSectorPieces(const std::function<void(std::string_view)>& /*take*/) { return false; }
  /// The image as its archive holds it (the member's bytes once
  /// decompressed), a piece at a time. False for a disk that is no member
  /// of an archive.
  virtual bool ReadMemberPieces(const std::function<void(std::string_view)>& /*take*/) { return false; }
  /// The bytes of a subdirectory as stored (its whole clusters), a piece at
  /// a time. False when it keeps none (a folder drive's) or they cannot be read.
  virtual bool ReadDirectoryPieces(const std::string& /*path*/,
                                   const std::function<void(std::string_view)>& /*take*/) {
    return false;
  }

  /// A disk scan begins: what was kept of the disk is read anew, and from
  /// now until the next scan each directory is read once and kept as it was
  /// read, so that every search of the scan sees the same entries and no
  /// directory is read twice.
  virtual void BeginScan() {}

 protected:
  /// ReadFile for a drive that reads its files in pieces: all of them.
  bool ReadWholeFileInPieces(const std::string& path, std::string& contents);
};

/// The names of a drive path ("SUB\\DEEP" -> SUB, DEEP; "" -> none).
std::vector<std::string> SplitDrivePath(const std::string& path);

/// Opens what --drive-a / --drive-b name: a directory, an image file or a
/// block device. Null when there is nothing there (an empty drive); a
/// message in error when the path exists but cannot be used.
std::unique_ptr<Drive> OpenDrive(const std::string& path, const std::string* volume_label,
                                 std::string& error);

}  // namespace zeb
