#pragma once
// The geometry libdsk's probe finds in a DOS boot sector, tested as libdsk
// tests it, to the byte: the image reader's own decoders take on a disk
// only when this is the geometry its file holds, so that they read the
// same logical sectors libdsk would.

#include <cstdint>

namespace zeb::image_reader {

struct BootGeometry {
  uint32_t heads = 0;
  uint32_t sectors_per_track = 0;
  uint32_t cylinders = 0;
};

/// The boot sector's geometry, when libdsk reads it as DOS's with 512-byte
/// sectors; false for any other (which libdsk reads by other rules).
inline bool DosBootGeometry(const uint8_t* boot, BootGeometry& geometry) {
  const auto le16 = [boot](int at) { return boot[at] | uint32_t{boot[at + 1]} << 8; };
  if (boot[0] != 0xE9 && boot[0] != 0xEB) {
    const bool looks_like_bpb = boot[0x0B] == 0 && boot[0x0C] == 2 && boot[0x15] >= 0xF8 && boot[0x1B] == 0;
    if (!looks_like_bpb && (boot[0] || boot[1] || boot[2])) return false;
  }
  // The fake boot sectors some tools write end in one of these.
  if (boot[511] == 144 || boot[511] == 72 || boot[511] == 12) return false;
  if (le16(11) != 512) return false;
  geometry.heads = le16(26);
  geometry.sectors_per_track = le16(24);
  if (geometry.heads == 0 || geometry.sectors_per_track == 0) return false;
  geometry.cylinders = le16(19) / geometry.heads / geometry.sectors_per_track;
  return true;
}

}  // namespace zeb::image_reader
