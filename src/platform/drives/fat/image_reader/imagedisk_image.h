#pragma once
// ImageDisk images (.imd) decoded by the image reader itself, without
// libdsk: libdsk copies every sector at open into a block store of its own
// in a temporary file, most of the time a disk costs. The decoder takes on
// the images a DOS diskette makes (MFM tracks of 512-byte sectors numbered
// 1..n, each record plain or one repeated byte, every track in order) and
// hands back exactly the sectors libdsk reads from them; anything else it
// declines, and libdsk reads it as before.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zeb::imagedisk {

/// What an ImageDisk file the decoder takes on holds: `sectors` in logical
/// order, as the boot sector counts them, of which the first `held` are in
/// the file; the rest, the cylinders a short image leaves out, cannot be
/// read. `records[k]` is where the data record of logical sector k begins
/// in the file (its type byte), for every sector the file holds (which may
/// be more than `sectors`).
struct Disk {
  uint32_t sectors = 0;
  uint32_t held = 0;
  std::vector<uint32_t> records;
};

/// Reads an ImageDisk file's tracks through. False, with `disk` of no
/// meaning, for a file it does not take on: not ImageDisk, cut short or
/// with bytes past its last track, or holding anything but the tracks above
/// (other recording modes or sector sizes, cylinder, head or size maps,
/// deleted, unreadable or absent data, tracks out of order), or a disk
/// libdsk reads otherwise than by its DOS boot sector.
bool Inspect(std::span<const uint8_t> file, Disk& disk);

/// The 512 bytes of logical sector `sector` (below disk.records.size()).
void ReadSector(std::span<const uint8_t> file, const Disk& disk, uint32_t sector, uint8_t* out);

/// Inspect, then the `held` sectors into bytes.
bool Decode(std::span<const uint8_t> file, Disk& disk, std::vector<uint8_t>& bytes);

}  // namespace zeb::imagedisk
