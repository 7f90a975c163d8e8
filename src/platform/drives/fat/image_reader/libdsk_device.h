#pragma once
// Diskette images in the archival formats (ImageDisk, TeleDisk, CopyQM,
// DSK and extended DSK), decoded by libdsk into whole 512-byte sectors.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/drives/fat/block_device.h"

namespace zeb {

/// The sectors of a diskette in logical order, with those its image lacks
/// or holds damaged marked unreadable.
class DecodedImage {
 public:
  DecodedImage() = default;
  /// The reader's output after its header: the sectors, then a byte each.
  DecodedImage(std::vector<uint8_t> body, uint32_t sectors, std::string format)
      : body_(std::move(body)), sectors_(sectors), format_(std::move(format)) {}

  size_t SectorCount() const { return sectors_; }
  bool Readable(size_t sector) const {
    return sector < sectors_ && body_[size_t{sectors_} * kDeviceSectorBytes + sector] == 1;
  }
  /// All the sectors, 512 bytes each; an unreadable one holds zeros or
  /// what libdsk left in it.
  std::span<const uint8_t> Bytes() const { return {body_.data(), size_t{sectors_} * kDeviceSectorBytes}; }
  /// The short name: "imd", "td0", "cqm", "dsk", "edsk".
  const std::string& Format() const { return format_; }

 private:
  std::vector<uint8_t> body_;
  uint32_t sectors_ = 0;
  std::string format_;
};

/// The formats tried, as a person names them: "ImageDisk, TeleDisk, ...".
std::string LibdskFormatsTried();

/// A sealed copy of bytes in memory, or of the first `size` bytes of the
/// file open on fd, for the reader to read: a descriptor, or -1 with a
/// message.
int SealedCopy(std::span<const uint8_t> bytes, std::string& error);
int SealedCopyOfFile(int fd, size_t size, std::string& error);

/// Lets libdsk's drivers try the bytes of an image file (a SealedCopy; the
/// driver its first bytes name first). libdsk works in zeb-image-reader, a
/// process of its own started once for the calling thread, which decodes
/// each image in a process of its own again, with limits on time, memory
/// and on what it may write, so that a crafted file on which the library
/// crashes, hangs or inflates a compressed image without end costs nothing
/// but that image; what the reader hands back is checked before it is
/// used, and it never sees the image file itself, only its bytes. Returns
/// true with the image decoded; false when no driver takes the file
/// (error empty) or when one took it and could not read it (error says why).
bool DecodeWithLibdsk(int sealed, std::span<const uint8_t> head, DecodedImage& image, std::string& error);

/// A decoded image as a medium.
class DecodedImageDevice : public BlockDevice {
 public:
  explicit DecodedImageDevice(DecodedImage image) : image_(std::move(image)) {}
  bool Start(uint64_t& sector_count) override;
  bool ReadSectors(uint64_t first, uint32_t count, uint8_t* buffer) override;
  const DecodedImage& Image() const { return image_; }

 private:
  DecodedImage image_;
};

}  // namespace zeb
