#pragma once
// Diskette images in the archival formats (ImageDisk, TeleDisk, CopyQM,
// DSK and extended DSK), decoded by libdsk into whole 512-byte sectors.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/drives/fat/block_device.h"

namespace zeb {

/// The sectors of a diskette in logical order, with those its image lacks
/// or holds damaged marked unreadable.
struct DecodedImage {
  std::vector<uint8_t> bytes;  ///< 512 bytes a sector
  std::vector<bool> readable;  ///< one a sector
  std::string format;          ///< the short name: "imd", "td0", "cqm", "dsk", "edsk"
};

/// The formats tried, as a person names them: "ImageDisk, TeleDisk, ...".
std::string LibdskFormatsTried();

/// Lets libdsk's drivers try the bytes of an image file in turn. libdsk
/// works in zeb-image-reader, a process of its own with limits on time and
/// on what it may write, so that a crafted file on which the library
/// crashes, hangs or inflates a compressed image without end costs nothing
/// but that image; what the reader hands back is checked before it is
/// used, and it never sees the image file itself, only its bytes. Returns
/// true with the image decoded; false when no driver takes the file
/// (error empty) or when one took it and could not read it (error says why).
bool DecodeWithLibdsk(const std::vector<uint8_t>& file, DecodedImage& image, std::string& error);

/// A decoded image as a medium.
class DecodedImageDevice : public BlockDevice {
 public:
  explicit DecodedImageDevice(DecodedImage image) : image_(std::move(image)) {}
  bool Start(uint64_t& sector_count) override;
  bool ReadSectors(uint64_t first, uint32_t count, uint8_t* buffer) override;

 private:
  DecodedImage image_;
};

}  // namespace zeb
