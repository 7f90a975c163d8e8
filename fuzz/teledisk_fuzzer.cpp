// Any bytes as a TeleDisk image, held to libdsk: whatever the image
// reader's own decoder takes on must read as libdsk reads it, sector for
// sector; and decoding must never crash or read past a bound. The input's
// first two bytes are made "TD" and its header's CRC right, so that
// mutations reach past the header.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/drives/fat/image_reader/teledisk_image.h"
#include "support/libdsk_reference.h"

namespace {

constexpr size_t kSector = 512;

std::vector<uint8_t> WithHeaderMended(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  if (file.size() < zeb::teledisk::kHeaderBytes) return file;
  file[0] = 'T';
  file[1] = 'D';
  const uint16_t crc = zeb::teledisk::Crc({file.data(), zeb::teledisk::kHeaderBytes - 2});
  file[10] = static_cast<uint8_t>(crc);
  file[11] = static_cast<uint8_t>(crc >> 8);
  return file;
}

void SameAsLibdsk(const std::vector<uint8_t>& file, const zeb::teledisk::Disk& disk,
                  const std::vector<uint8_t>& bytes) {
  const char* base = std::getenv("TMPDIR");
  const std::string path =
      std::string(base && *base ? base : "/tmp") + "/teledisk-fuzz-" + std::to_string(getpid());
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0)
    std::abort();
  const zeb::testing::LibdskSectors libdsk = zeb::testing::ReadWithLibdsk(path, "tele");
  ::unlink(path.c_str());
  if (!libdsk.opened || !libdsk.geometry || libdsk.readable.size() != disk.sectors || libdsk.bytes != bytes)
    std::abort();
  for (uint8_t readable : libdsk.readable)
    if (readable != 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file = WithHeaderMended(data, size);
  zeb::teledisk::Disk disk;
  std::vector<uint8_t> bytes;
  if (!zeb::teledisk::Decode(file, disk, bytes)) return 0;
  if (bytes.size() != size_t{disk.sectors} * kSector) std::abort();
  SameAsLibdsk(file, disk, bytes);
  return 0;
}
