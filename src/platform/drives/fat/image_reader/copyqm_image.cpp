#include "platform/drives/fat/image_reader/copyqm_image.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/drives/fat/image_reader/dos_boot_geometry.h"

namespace zeb::copyqm {

namespace {

constexpr size_t kSectorBytes = 512;
/// The most sectors a track of a real diskette holds (2.88 MB: 36).
constexpr uint32_t kMostSectorsPerTrack = 63;

// Where the header keeps what the decoder reads.
constexpr size_t kSectorSize = 0x03;
constexpr size_t kSectorsPerTrack = 0x10;
constexpr size_t kHeads = 0x12;
constexpr size_t kDensity = 0x59;
constexpr size_t kCylinders = 0x5B;
constexpr size_t kDataCrc = 0x5C;
constexpr size_t kCommentBytes = 0x6F;
constexpr size_t kFirstSectorLess1 = 0x71;

// The densities taken on: double and high. Extra density is left to
// libdsk, whose boot-sector probe never tries it.
constexpr uint8_t kDoubleDensity = 0;
constexpr uint8_t kHighDensity = 1;

/// What libdsk reads where an empty block stands in the data.
constexpr uint8_t kEmptyBlockByte = 0xF6;

uint32_t Le16(const uint8_t* at) { return at[0] | uint32_t{at[1]} << 8; }
uint32_t Le32(const uint8_t* at) { return Le16(at) | Le16(at + 2) << 16; }

// ---- The data's CRC: crc = T[(byte ^ crc) & 0x3F] ^ (crc >> 8), T the
// CRC-32 table. T is linear, so a step is F(crc) ^ T[byte & 0x3F] with
// F(c) = T[c & 0x3F] ^ (c >> 8) linear too: sixteen steps at once are
// F^16(crc) (four tables by the bytes of crc) ^ the sixteen bytes' terms
// F^(15-k)(T[byte_k & 0x3F]), taken two bytes (twelve bits) a table.

constexpr std::array<uint32_t, 256> Crc32Table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrc32 = Crc32Table();

constexpr uint32_t Step(uint32_t crc) { return kCrc32[crc & 0x3F] ^ (crc >> 8); }
constexpr uint32_t Steps(uint32_t crc, int count) {
  for (int k = 0; k < count; ++k) crc = Step(crc);
  return crc;
}

constexpr int kTurnBytes = 16;
struct CrcTables {
  std::array<std::array<uint32_t, 256>, 4> state;  ///< F^16 of each byte of the CRC
  /// The terms of bytes 2p and 2p + 1 by their six bits each (first byte low).
  std::array<std::array<uint32_t, 4096>, kTurnBytes / 2> pair;
};
constexpr CrcTables MakeCrcTables() {
  CrcTables tables{};
  for (uint32_t v = 0; v < 256; ++v)
    for (int j = 0; j < 4; ++j) tables.state[j][v] = Steps(v << (8 * j), kTurnBytes);
  std::array<std::array<uint32_t, 64>, kTurnBytes> term{};
  for (int k = 0; k < kTurnBytes; ++k)
    for (uint32_t v = 0; v < 64; ++v) term[k][v] = Steps(kCrc32[v], kTurnBytes - 1 - k);
  for (int p = 0; p < kTurnBytes / 2; ++p)
    for (uint32_t v = 0; v < 4096; ++v) tables.pair[p][v] = term[2 * p][v & 0x3F] ^ term[2 * p + 1][v >> 6];
  return tables;
}
// Made before main where the compiler cannot make them while compiling
// (clang stops at its limit of steps): in the image reader, before any
// image's process is forked from it.
const CrcTables kCrcTables = MakeCrcTables();

// The twelve-bit index of bytes 2p and 2p + 1 of eight bytes (read as a
// little-endian word) already masked to six bits each.
static_assert(std::endian::native == std::endian::little);
constexpr uint32_t PairIndex(uint64_t masked, int p) {
  return static_cast<uint32_t>(((masked >> (16 * p)) & 0x3F) | ((masked >> (16 * p + 2)) & 0xFC0));
}

using image_reader::BootGeometry;
using image_reader::DosBootGeometry;

// The header's own geometry, for a disk the decoder takes on.
bool HeaderGeometry(const uint8_t* header, BootGeometry& geometry) {
  uint8_t sum = 0;
  for (size_t k = 0; k < kHeaderBytes; ++k) sum = static_cast<uint8_t>(sum + header[k]);
  if (sum != 0 || header[0] != 'C' || header[1] != 'Q') return false;
  geometry.heads = Le16(header + kHeads);
  geometry.sectors_per_track = Le16(header + kSectorsPerTrack);
  geometry.cylinders = header[kCylinders];
  const uint8_t density = header[kDensity];
  return Le16(header + kSectorSize) == kSectorBytes && header[kFirstSectorLess1] == 0 &&
         (density == kDoubleDensity || density == kHighDensity) &&
         (geometry.heads == 1 || geometry.heads == 2) && geometry.sectors_per_track >= 1 &&
         geometry.sectors_per_track <= kMostSectorsPerTrack && geometry.cylinders >= 1;
}

/// Pieces of the data are read through this: a few pages, not the disk.
constexpr size_t kPieceBytes = 64 * 1024;

}  // namespace

bool Expander::Fill(std::span<uint8_t> out) {
  size_t put = 0;
  while (put < out.size()) {
    const size_t want = out.size() - put;
    if (literal_ > 0) {
      const size_t count = std::min(literal_, want);
      if (blocks_.size() - at_ < count) return false;
      std::memcpy(&out[put], &blocks_[at_], count);
      at_ += count, put += count, literal_ -= count;
    } else if (repeat_ > 0) {
      const size_t count = std::min(repeat_, want);
      std::memset(&out[put], byte_, count);
      put += count, repeat_ -= count;
    } else {
      if (blocks_.size() - at_ < 2) return false;
      const auto length = static_cast<int16_t>(Le16(&blocks_[at_]));
      at_ += 2;
      if (length > 0) {
        literal_ = static_cast<size_t>(length);
      } else if (length < 0) {
        if (at_ == blocks_.size()) return false;
        byte_ = blocks_[at_++];
        repeat_ = static_cast<size_t>(-int32_t{length});
      } else {
        out[put++] = kEmptyBlockByte;
      }
    }
  }
  return true;
}

uint32_t DataCrc(std::span<const uint8_t> data, uint32_t crc) {
  constexpr uint64_t kSixBits = 0x3F3F3F3F3F3F3F3Full;
  const auto& [state, pair] = kCrcTables;
  size_t at = 0;
  for (; data.size() - at >= kTurnBytes; at += kTurnBytes) {
    uint64_t low = 0, high = 0;
    std::memcpy(&low, &data[at], 8);
    std::memcpy(&high, &data[at + 8], 8);
    low &= kSixBits;
    high &= kSixBits;
    crc = state[0][crc & 0xFF] ^ state[1][(crc >> 8) & 0xFF] ^ state[2][(crc >> 16) & 0xFF] ^
          state[3][crc >> 24] ^ pair[0][PairIndex(low, 0)] ^ pair[1][PairIndex(low, 1)] ^
          pair[2][PairIndex(low, 2)] ^ pair[3][PairIndex(low, 3)] ^ pair[4][PairIndex(high, 0)] ^
          pair[5][PairIndex(high, 1)] ^ pair[6][PairIndex(high, 2)] ^ pair[7][PairIndex(high, 3)];
  }
  for (; at < data.size(); ++at) crc = Step(crc) ^ kCrc32[data[at] & 0x3F];
  return crc;
}

bool Inspect(std::span<const uint8_t> file, Disk& disk) {
  BootGeometry stored;
  if (file.size() < kHeaderBytes || !HeaderGeometry(file.data(), stored)) return false;
  disk.data = kHeaderBytes + Le16(&file[kCommentBytes]);
  if (disk.data > file.size()) return false;
  disk.stored = stored.cylinders * stored.heads * stored.sectors_per_track;
  // All of the data is read, as libdsk reads it, and its CRC computed.
  uint8_t piece[kPieceBytes];
  uint8_t boot[kSectorBytes];
  Expander data(file.subspan(disk.data));
  uint32_t crc = 0;
  for (size_t done = 0, total = size_t{disk.stored} * kSectorBytes; done < total; done += kPieceBytes) {
    const std::span<uint8_t> next(piece, std::min(kPieceBytes, total - done));
    if (!data.Fill(next)) return false;
    if (done == 0) std::memcpy(boot, piece, sizeof boot);
    crc = DataCrc(next, crc);
  }
  // Old images hold no CRC.
  const uint32_t expected = Le32(&file[kDataCrc]);
  if (expected != 0 && expected != crc) return false;
  BootGeometry geometry;
  if (!DosBootGeometry(boot, geometry) || geometry.heads != stored.heads ||
      geometry.sectors_per_track != stored.sectors_per_track || geometry.cylinders == 0)
    return false;
  disk.sectors = geometry.cylinders * geometry.heads * geometry.sectors_per_track;
  disk.held = std::min(disk.sectors, disk.stored);
  return true;
}

bool Decode(std::span<const uint8_t> file, Disk& disk, std::vector<uint8_t>& bytes) {
  if (!Inspect(file, disk)) return false;
  bytes.resize(size_t{disk.stored} * kSectorBytes);
  return Expander(file.subspan(disk.data)).Fill(bytes);
}

}  // namespace zeb::copyqm
