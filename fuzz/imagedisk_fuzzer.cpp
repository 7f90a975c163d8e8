// Any bytes as an ImageDisk image, held to libdsk: whatever the image
// reader's own decoder takes on must read as libdsk reads it, sector for
// sector; and decoding must never crash or read past a bound. The input's
// first four bytes are made "IMD "; its fifth says how the rest is used:
// odd, as the file itself, so that mutations reach every byte of it; even,
// as the choices of a small writer of images (geometry, boot sector,
// sector order and record types, mostly of the kinds the decoder takes
// on), since few mutations of a whole file keep its tracks whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

#include "platform/drives/fat/image_reader/imagedisk_image.h"
#include "support/libdsk_reference.h"

namespace {

// The input's bytes one at a time, zeros past its end.
class Choices {
 public:
  Choices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Below(uint32_t count) { return Next() % count; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void Put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

// A DOS boot sector for that geometry, a few of its bytes then as the
// input has them.
std::vector<uint8_t> BootSector(Choices& choose, uint32_t heads, uint32_t sectors_per_track,
                                uint32_t cylinders) {
  std::vector<uint8_t> boot(512, 0);
  boot[0] = 0xEB;
  Put16(&boot[11], 512);
  Put16(&boot[19], cylinders * heads * sectors_per_track);
  Put16(&boot[24], sectors_per_track);
  Put16(&boot[26], heads);
  boot[21] = 0xF0;
  for (uint32_t count = choose.Below(4); count > 0; --count)
    boot[choose.Below(32) | (choose.Below(2) ? 480 : 0)] = choose.Next();
  return boot;
}

std::vector<uint8_t> WrittenImage(Choices& choose) {
  const uint32_t heads = 1 + choose.Below(2);
  const uint32_t sectors_per_track = 1 + choose.Below(40);
  const uint32_t cylinders = 1 + choose.Below(4);
  const uint8_t mode = static_cast<uint8_t>(choose.Below(8) == 0 ? choose.Below(7) : 3 + choose.Below(3));
  const uint32_t boot_cylinders = cylinders + choose.Below(3) - 1;  // one fewer, the same, one more
  const std::vector<uint8_t> boot = BootSector(choose, heads, sectors_per_track, boot_cylinders);
  std::vector<uint8_t> file = {'I', 'M', 'D', ' ', '1', '\r', '\n'};
  for (uint32_t count = choose.Below(4); count > 0; --count) file.push_back(choose.Next());
  file.push_back(0x1A);
  for (uint32_t track = 0; track < cylinders * heads; ++track) {
    std::vector<uint8_t> ids(sectors_per_track);
    std::iota(ids.begin(), ids.end(), 1);
    for (size_t k = ids.size(); k > 1; --k)
      std::swap(ids[k - 1], ids[choose.Below(static_cast<uint32_t>(k))]);
    if (choose.Below(16) == 0) ids[choose.Below(sectors_per_track)] = choose.Next();
    file.insert(file.end(), {mode, static_cast<uint8_t>(track / heads), static_cast<uint8_t>(track % heads),
                             static_cast<uint8_t>(ids.size()), 2});
    file.insert(file.end(), ids.begin(), ids.end());
    for (const uint8_t id : ids) {
      const uint32_t kind = choose.Below(16);
      const uint8_t type = kind < 8 ? 1 : kind < 15 ? 2 : choose.Below(9);
      file.push_back(type);
      if (type == 0) continue;
      if (type % 2 == 0) {
        file.push_back(choose.Next());
      } else if (track == 0 && id == 1) {
        file.insert(file.end(), boot.begin(), boot.end());
      } else {
        const uint8_t fill = choose.Next();
        for (int k = 0; k < 512; ++k) file.push_back(static_cast<uint8_t>(fill + k * id));
      }
    }
  }
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file;
  if (size > 4 && (data[4] & 1)) {
    file.assign(data, data + size);
    std::memcpy(file.data(), "IMD ", 4);
  } else {
    Choices choose(data + std::min<size_t>(size, 5), size - std::min<size_t>(size, 5));
    file = WrittenImage(choose);
  }
  zeb::imagedisk::Disk disk;
  std::vector<uint8_t> bytes;
  if (zeb::imagedisk::Decode(file, disk, bytes) &&
      !zeb::testing::LibdskReadsTheSame(file, "imd", disk.sectors, disk.held, bytes))
    std::abort();
  return 0;
}
