#pragma once
// A diskette in a drive, read only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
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
  /// The first max_bytes bytes of a file (all of a shorter one); nothing
  /// beyond them is read. False when it cannot be read.
  virtual bool ReadFile(const std::string& path, std::string& contents, size_t max_bytes) = 0;
  /// The whole contents of a file.
  bool ReadFile(const std::string& path, std::string& contents) { return ReadFile(path, contents, SIZE_MAX); }
  /// Free and total space. False when the disk cannot be read.
  virtual bool FreeSpace(DiskFreeSpace& space) = 0;
  /// The first problem found on the disk (a damaged image), or empty.
  virtual std::string Problem() const { return {}; }
};

/// The names of a drive path ("SUB\\DEEP" -> SUB, DEEP; "" -> none).
std::vector<std::string> SplitDrivePath(const std::string& path);

/// Opens what --drive-a / --drive-b name: a directory, an image file or a
/// block device. Null when there is nothing there (an empty drive); a
/// message in error when the path exists but cannot be used.
std::unique_ptr<Drive> OpenDrive(const std::string& path, const std::string* volume_label,
                                 std::string& error);

}  // namespace zeb
