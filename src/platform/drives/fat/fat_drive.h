#pragma once
// A FAT12 or FAT16 file system on a block device, read only: image files
// (.img, .ima) and floppy drives.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/drive.h"
#include "platform/drives/fat/block_device.h"

namespace zeb {

/// The figures of a boot sector, and the layout that follows from them.
struct FatGeometry {
  uint32_t bytes_per_sector = 0;
  uint32_t sectors_per_cluster = 0;
  uint32_t reserved_sectors = 0;
  uint32_t fat_count = 0;
  uint32_t root_entries = 0;
  uint32_t total_sectors = 0;
  uint32_t sectors_per_fat = 0;
  uint8_t media = 0;
  uint32_t root_start = 0;  ///< first sector of the root directory
  uint32_t root_sectors = 0;
  uint32_t data_start = 0;     ///< first sector of cluster 2
  uint32_t cluster_count = 0;  ///< data clusters, numbered 2 .. cluster_count + 1
  bool fat12 = false;          ///< fewer than 4085 clusters; else FAT16
};

/// Reads and checks the figures of a boot sector (512 bytes). False, with
/// what is wrong, when they are not those of a FAT12 or FAT16 file system.
bool ParseBootSector(const uint8_t* sector, FatGeometry& geometry, std::string& problem);

/// The FAT reader. Each call first looks whether the medium is still the
/// one read before (same boot sector, same size) and reads it afresh when
/// it is not. Reading a medium checks its whole tree once: every cluster
/// chain is followed and claimed, so that loops, chains that cross, chains
/// out of range and truncated files are found before anything is used, and
/// each damaged entry then fails alone; a chain that goes on past its
/// file's end (longer, looping, or into another chain) is damage too, though
/// the file's contents still read. From the first disk scan on, the
/// medium is read afresh when each scan begins and not looked at between.
class FatDrive : public Drive {
 public:
  /// image_name and image_format: what the catalogue tells of the medium.
  explicit FatDrive(std::unique_ptr<BlockDevice> device, std::string image_name = {},
                    std::string image_format = {})
      : device_(std::move(device)),
        image_name_(std::move(image_name)),
        image_format_(std::move(image_format)) {}
  bool ListDirectory(const std::string& path, std::vector<DirEntry>& entries) override;
  bool ReadFile(const std::string& path, std::string& contents) override {
    return ReadWholeFileInPieces(path, contents);
  }
  using Drive::ReadFilePieces;
  bool ReadFilePieces(const std::string& path, const std::function<void(std::string_view)>& take,
                      size_t max_bytes) override;
  bool FreeSpace(DiskFreeSpace& space) override;
  std::string Problem() const override { return problem_; }
  std::string ImageFormat() const override { return image_format_; }
  std::string ImageName() const override { return image_name_; }
  /// The bytes the disk was last read from, when the device holds them.
  bool ReadImagePieces(const std::function<void(std::string_view)>& take) override;
  /// With the stored date and time, and the long name that VFAT long-name
  /// entries give a short entry (only a whole chain whose checksum matches).
  bool ListDirectoryDetails(const std::string& path, std::vector<EntryDetails>& entries) override;
  bool ReadVolumeDetails(VolumeDetails& details) override;
  bool ReadSectorPieces(const std::function<void(std::string_view)>& take) override;
  bool ReadMemberPieces(const std::function<void(std::string_view)>& take) override;
  bool ReadDirectoryPieces(const std::string& path,
                           const std::function<void(std::string_view)>& take) override;
  void BeginScan() override;
  /// The bytes of the archive member the medium was decoded from, kept for
  /// ReadMemberPieces.
  void KeepMember(std::vector<uint8_t> bytes) { member_ = std::move(bytes); }

 private:
  struct Entry {
    DirEntry entry;
    uint32_t start_cluster = 0;
    bool damaged = false;
    uint16_t date = 0, time = 0;
    uint8_t case_bits = 0;
    std::string long_name;  ///< UTF-8; empty when the disk holds none
  };
  struct Directory {
    std::string path;                ///< "\SUB\DEEP", for messages; "" for the root
    uint32_t parent = 0;             ///< start cluster of the parent; 0 = the root
    std::vector<uint32_t> clusters;  ///< its chain; none for the root
    std::vector<Entry> entries;
    std::unordered_map<std::string, size_t> by_name;  ///< upper-case name -> index; labels left out
  };
  struct Volume {
    FatGeometry geometry;
    std::vector<uint8_t> fat;
    bool complete = false;  ///< the medium holds every sector the boot sector counts
    bool root_read = false;
    std::map<uint32_t, Directory> directories;  ///< by start cluster; 0 = the root
    /// The directory found last, by its path: a walk asks for the same one
    /// for each of its files.
    std::string last_found_path;
    const Directory* last_found = nullptr;
  };

  class TreeCheck;  ///< claims every chain of the tree once, when a medium is read

  bool Refresh();
  bool Mount(Volume& volume);
  bool ReadBytes(uint64_t offset, size_t length, std::vector<uint8_t>& out);
  bool ReadCluster(const Volume& volume, uint32_t cluster, std::vector<uint8_t>& out);
  bool ReadClusters(const Volume& volume, const std::vector<uint32_t>& clusters, std::vector<uint8_t>& out);
  const Directory* FindDirectory(const std::string& path);
  static const Entry* Lookup(const Directory& dir, const std::string& name);
  void Note(const std::string& problem);

  std::unique_ptr<BlockDevice> device_;
  std::string image_name_, image_format_;
  std::vector<uint8_t> boot_sector_;  ///< of the medium last read
  uint64_t device_sectors_ = 0;
  std::optional<Volume> volume_;  ///< absent: no file system there
  std::string problem_;
  bool scanned_ = false;         ///< a scan has begun: the medium is taken to stay
  std::vector<uint8_t> member_;  ///< empty: the medium is no archive member
};

}  // namespace zeb
