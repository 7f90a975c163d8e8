// Any bytes as a CopyQM image, held to libdsk: whatever the image reader's
// own decoder takes on must read as libdsk reads it, sector for sector;
// and decoding must never crash or read past a bound. The input's first
// two bytes are made "CQ" and its header's checksum right, so that
// mutations reach past the header. Its third byte says what becomes of
// the data's CRC: odd, it stays as the input has it; else it is left out
// (as old images do), so that mutations of the data reach the boot
// sector; and when bit 1 is set as well, an image taken without it is
// taken again with the CRC the decoder computes, which libdsk checks.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/drives/fat/image_reader/copyqm_image.h"
#include "support/libdsk_reference.h"

namespace {

constexpr size_t kDataCrc = 0x5C;

void MendChecksum(std::vector<uint8_t>& file) {
  uint8_t sum = 0;
  for (size_t k = 0; k + 1 < zeb::copyqm::kHeaderBytes; ++k) sum = static_cast<uint8_t>(sum + file[k]);
  file[zeb::copyqm::kHeaderBytes - 1] = static_cast<uint8_t>(-sum);
}

std::vector<uint8_t> WithHeaderMended(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  if (file.size() < zeb::copyqm::kHeaderBytes) return file;
  file[0] = 'C';
  file[1] = 'Q';
  if (!(file[2] & 1)) std::memset(&file[kDataCrc], 0, 4);
  MendChecksum(file);
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file = WithHeaderMended(data, size);
  zeb::copyqm::Disk disk;
  std::vector<uint8_t> bytes;
  if (!zeb::copyqm::Decode(file, disk, bytes)) return 0;
  if ((file[2] & 3) == 2) {
    const uint32_t crc = zeb::copyqm::DataCrc(bytes);
    for (int k = 0; k < 4; ++k) file[kDataCrc + k] = static_cast<uint8_t>(crc >> (8 * k));
    MendChecksum(file);
    if (!zeb::copyqm::Decode(file, disk, bytes)) std::abort();
  }
  if (!zeb::testing::LibdskReadsTheSame(file, "copyqm", disk.sectors, disk.held, bytes)) std::abort();
  return 0;
}
