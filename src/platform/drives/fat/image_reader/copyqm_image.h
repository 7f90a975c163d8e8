#pragma once
// CopyQM images (.cqm) decoded by the image reader itself, without libdsk:
// libdsk decodes the whole file at open a byte at a time, about ten times
// what the rest of reading a disk costs. The decoder takes on the images a
// DOS diskette makes (512-byte sectors, the boot sector's geometry the
// header's) and hands back exactly the sectors libdsk reads from them;
// anything else it declines, and libdsk reads it as before.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zeb::copyqm {

/// The fixed header before the comment and the data.
inline constexpr size_t kHeaderBytes = 133;

/// A disk decoded: `sectors` in logical order, as the boot sector counts
/// them, of which the first `held` are in the image (512 bytes each in
/// `bytes`, which may hold more: cylinders past the boot sector's count);
/// the rest, the cylinders a short image leaves out, cannot be read.
struct Disk {
  uint32_t sectors = 0;
  uint32_t held = 0;
  std::vector<uint8_t> bytes;
};

/// Decodes a whole CopyQM file. False, with `disk` of no meaning, for a
/// file it does not take on: not CopyQM, damaged (its header's checksum,
/// data that ends early, its data's CRC), or a disk libdsk reads otherwise
/// than by its DOS boot sector (other sector sizes or numbering, a
/// geometry other than the header's, an extra-density track).
bool Decode(std::span<const uint8_t> file, Disk& disk);

/// The CRC of the decoded data that the header holds, computed as CopyQM
/// does: a CRC-32 table indexed by only six bits of each step.
uint32_t DataCrc(std::span<const uint8_t> data);

}  // namespace zeb::copyqm
