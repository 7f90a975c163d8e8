#pragma once
// TeleDisk images (.td0) decoded by the image reader itself, without
// libdsk: libdsk copies every sector at open into a block store of its own
// in a temporary file, most of the time a disk costs. The decoder takes on
// the images a DOS diskette makes in TeleDisk's normal form ("TD") and in
// its advanced compression ("td", expanded first as libdsk expands it,
// teledisk_lzh.h): MFM tracks of 512-byte sectors numbered 1..n, each
// stored whole, as one repeated pair of bytes or as runs, every track once
// and in order; and hands back exactly the sectors libdsk reads from them.
// Anything else (deleted, damaged or absent sectors, other sizes, a file
// cut short in a track) it declines, and libdsk reads it as before.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zeb::teledisk {

/// The file's header: "TD", eight bytes of the disk, its CRC.
inline constexpr size_t kHeaderBytes = 12;

/// What a TeleDisk file the decoder takes on holds: `sectors` in logical
/// order, as the boot sector counts them, all of them in the file.
/// `records[k]` is where the data of logical sector k begins in the file
/// (its method byte), for every sector the file holds (which may be more
/// than `sectors`), or in `expanded` when that is not empty: the file in
/// the normal form, for one in advanced compression.
struct Disk {
  uint32_t sectors = 0;
  std::vector<uint32_t> records;
  std::vector<uint8_t> expanded;
};

/// Reads a TeleDisk file's tracks through. False, with `disk` of no
/// meaning, for a file it does not take on (see above), or a disk libdsk
/// reads otherwise than by its DOS boot sector.
bool Inspect(std::span<const uint8_t> file, Disk& disk);

/// The 512 bytes of logical sector `sector` (below disk.records.size()).
void ReadSector(std::span<const uint8_t> file, const Disk& disk, uint32_t sector, uint8_t* out);

/// Inspect, then the `sectors` sectors into bytes.
bool Decode(std::span<const uint8_t> file, Disk& disk, std::vector<uint8_t>& bytes);

/// TeleDisk's CRC (CRC-16, polynomial 0xA097, from 0), as its header holds it.
uint16_t Crc(std::span<const uint8_t> bytes);

}  // namespace zeb::teledisk
