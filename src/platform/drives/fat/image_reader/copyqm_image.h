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

/// What a CopyQM file the decoder takes on holds: `sectors` in logical
/// order, as the boot sector counts them, of which the first `held` are in
/// the image; the rest, the cylinders a short image leaves out, cannot be
/// read. Its data (run-length blocks from byte `data` of the file) holds
/// `stored` sectors, which may be more than `sectors`.
struct Disk {
  uint32_t sectors = 0;
  uint32_t held = 0;
  uint32_t stored = 0;
  size_t data = 0;
};

/// Reads a whole CopyQM file through, keeping nothing of its data. False,
/// with `disk` of no meaning, for a file it does not take on: not CopyQM,
/// damaged (its header's checksum, data that ends early, its data's CRC),
/// or a disk libdsk reads otherwise than by its DOS boot sector (other
/// sector sizes or numbering, a geometry other than the header's, an
/// extra-density track).
bool Inspect(std::span<const uint8_t> file, Disk& disk);

/// The data's run-length blocks, expanded a piece at a time: blocks of a
/// signed 16-bit length, then that many bytes (positive) or one byte
/// repeated that many times (negative); a block goes on across pieces,
/// sectors and tracks.
class Expander {
 public:
  explicit Expander(std::span<const uint8_t> blocks) : blocks_(blocks) {}
  /// The next out.size() bytes; false when the blocks end first.
  bool Fill(std::span<uint8_t> out);

 private:
  std::span<const uint8_t> blocks_;
  size_t at_ = 0;
  size_t literal_ = 0;  ///< bytes of a literal block still to come
  size_t repeat_ = 0;   ///< times the run's byte is still to come
  uint8_t byte_ = 0;
};

/// Inspect, then the `stored` sectors of the data into bytes.
bool Decode(std::span<const uint8_t> file, Disk& disk, std::vector<uint8_t>& bytes);

/// The CRC of the decoded data that the header holds, computed as CopyQM
/// does (a CRC-32 table indexed by only six bits of each step), going on
/// from `crc` (that of the data before).
uint32_t DataCrc(std::span<const uint8_t> data, uint32_t crc = 0);

}  // namespace zeb::copyqm
