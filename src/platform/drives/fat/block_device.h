#pragma once
// The one way the FAT reader reaches a medium: whole 512-byte sectors, read
// only. Abstract so that an image file, a floppy drive and a buffer in
// memory (tests, the fuzzer) can all hold a file system.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zeb {

inline constexpr uint32_t kDeviceSectorBytes = 512;

class BlockDevice {
 public:
  virtual ~BlockDevice() = default;
  /// Makes the medium ready to be read, as it is now (a diskette may have
  /// been changed), and tells how many whole sectors it holds. False when
  /// there is no medium: a drive with its door open.
  virtual bool Start(uint64_t& sector_count) = 0;
  /// Reads count sectors from first into buffer. False on any error, or
  /// when a sector lies behind the end of the medium.
  virtual bool ReadSectors(uint64_t first, uint32_t count, uint8_t* buffer) = 0;
  /// The medium's bytes as the last Start found them, a last partial
  /// sector included, when the device holds them as an image file's (not
  /// decoded or decompressed); empty when it does not.
  virtual std::span<const uint8_t> StoredBytes() const { return {}; }
  /// Why the last Start found no medium when the machine, not the medium,
  /// was the cause (too many open files, no memory); empty otherwise.
  virtual std::string StartFailure() const { return {}; }
};

/// An image file or a block device, opened read-only afresh at each Start.
/// An image file of at most kMaxStoredBytes is read whole at Start, in one
/// go, and each read is served from those bytes, so that a disk costs one
/// read of its file and holds no descriptor; a bigger one and a block
/// device are read where asked.
class FileBlockDevice : public BlockDevice {
 public:
  explicit FileBlockDevice(std::string path) : path_(std::move(path)) {}
  ~FileBlockDevice() override;
  FileBlockDevice(const FileBlockDevice&) = delete;
  FileBlockDevice& operator=(const FileBlockDevice&) = delete;
  bool Start(uint64_t& sector_count) override;
  bool ReadSectors(uint64_t first, uint32_t count, uint8_t* buffer) override;
  std::span<const uint8_t> StoredBytes() const override {
    return stored_ ? std::span<const uint8_t>(bytes_, size_) : std::span<const uint8_t>();
  }
  std::string StartFailure() const override { return start_failure_; }
  static constexpr uint64_t kMaxStoredBytes = uint64_t{64} << 20;
  /// Whether image files are read whole at Start: so by default (a batch
  /// disk costs one read and no descriptor, a catalogue sums the bytes its
  /// files were read from); the interactive program reads only the sectors
  /// a scan asks for, a few kilobytes of a 1.44 MB image.
  static void ReadFilesWhole(bool whole) { read_whole_ = whole; }

 private:
  void Close();
  bool ReadWhole(uint64_t size);
  void Release();
  static inline bool read_whole_ = true;
  std::string path_;
  int fd_ = -1;
  uint64_t sectors_ = 0;
  bool stored_ = false;
  // The file's bytes: memory of its own, mapped with its pages made at once
  // (cheaper than a fault for each and a buffer cleared first).
  uint8_t* bytes_ = nullptr;
  size_t size_ = 0, mapped_ = 0;
  std::string start_failure_;
};

/// Bytes in memory as a medium; a last partial sector is not there.
class MemoryBlockDevice : public BlockDevice {
 public:
  explicit MemoryBlockDevice(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  MemoryBlockDevice(const uint8_t* data, size_t size) : bytes_(data, data + size) {}
  bool Start(uint64_t& sector_count) override;
  bool ReadSectors(uint64_t first, uint32_t count, uint8_t* buffer) override;

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace zeb
