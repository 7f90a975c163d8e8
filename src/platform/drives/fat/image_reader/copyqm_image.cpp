#include "platform/drives/fat/image_reader/copyqm_image.h"

#include <algorithm>
#include <array>
#include <cstring>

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

// The densities a track is read at: double and high (extra is read by
// libdsk, which finds no geometry for it).
constexpr uint8_t kDoubleDensity = 0;
constexpr uint8_t kHighDensity = 1;

/// What libdsk reads where an empty block stands in the data.
constexpr uint8_t kEmptyBlockByte = 0xF6;

uint32_t Le16(const uint8_t* at) { return at[0] | uint32_t{at[1]} << 8; }
uint32_t Le32(const uint8_t* at) { return Le16(at) | Le16(at + 2) << 16; }

// ---- The data's CRC: crc = T[(byte ^ crc) & 0x3F] ^ (crc >> 8), T the
// CRC-32 table. T is linear, so a step is F(crc) ^ T[byte & 0x3F] with
// F(c) = T[c & 0x3F] ^ (c >> 8) linear too: eight steps at once are
// F^8(crc) (four tables by the bytes of crc) ^ the eight bytes' terms
// F^(7-k)(T[byte_k & 0x3F]) (a table for each place).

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

struct CrcTables {
  std::array<std::array<uint32_t, 256>, 4> state;  ///< F^8 of each byte of the CRC
  std::array<std::array<uint32_t, 256>, 8> data;   ///< the term of a byte in each of the eight places
};
constexpr CrcTables MakeCrcTables() {
  CrcTables tables{};
  for (uint32_t v = 0; v < 256; ++v) {
    for (int j = 0; j < 4; ++j) tables.state[j][v] = Steps(v << (8 * j), 8);
    for (int k = 0; k < 8; ++k) tables.data[k][v] = Steps(kCrc32[v & 0x3F], 7 - k);
  }
  return tables;
}
constexpr CrcTables kCrcTables = MakeCrcTables();

// ---- The data: blocks of a signed 16-bit length, then that many bytes
// (positive) or one byte repeated that many times (negative); a run goes
// on across sectors and tracks. False when the blocks end before `out` is
// full.
bool Expand(std::span<const uint8_t> in, std::span<uint8_t> out) {
  size_t at = 0, put = 0;
  while (put < out.size()) {
    if (in.size() - at < 2) return false;
    const auto length = static_cast<int16_t>(Le16(&in[at]));
    at += 2;
    const size_t want = out.size() - put;
    if (length > 0) {
      const size_t count = std::min<size_t>(static_cast<size_t>(length), want);
      if (in.size() - at < count) return false;
      std::memcpy(&out[put], &in[at], count);
      at += count;
      put += count;
    } else if (length < 0) {
      if (at == in.size()) return false;
      const size_t count = std::min<size_t>(static_cast<size_t>(-int32_t{length}), want);
      std::memset(&out[put], in[at++], count);
      put += count;
    } else {
      out[put++] = kEmptyBlockByte;
    }
  }
  return true;
}

// The geometry libdsk finds in a DOS boot sector (its test, to the byte),
// when it has 512-byte sectors: false for any other.
struct Geometry {
  uint32_t heads = 0;
  uint32_t sectors_per_track = 0;
  uint32_t cylinders = 0;
};
bool DosGeometry(const uint8_t* boot, Geometry& geometry) {
  if (boot[0] != 0xE9 && boot[0] != 0xEB) {
    const bool looks_like_bpb = boot[0x0B] == 0 && boot[0x0C] == 2 && boot[0x15] >= 0xF8 && boot[0x1B] == 0;
    if (!looks_like_bpb && (boot[0] || boot[1] || boot[2])) return false;
  }
  // The fake boot sectors some tools write end in one of these.
  if (boot[511] == 144 || boot[511] == 72 || boot[511] == 12) return false;
  if (Le16(boot + 11) != kSectorBytes) return false;
  geometry.heads = Le16(boot + 26);
  geometry.sectors_per_track = Le16(boot + 24);
  if (geometry.heads == 0 || geometry.sectors_per_track == 0) return false;
  geometry.cylinders = Le16(boot + 19) / geometry.heads / geometry.sectors_per_track;
  return true;
}

// The header's own geometry, for a disk the decoder takes on.
bool HeaderGeometry(const uint8_t* header, Geometry& geometry) {
  uint8_t sum = 0;
  for (size_t k = 0; k < kHeaderBytes; ++k) sum = static_cast<uint8_t>(sum + header[k]);
  if (sum != 0 || header[0] != 'C' || header[1] != 'Q') return false;
  geometry.heads = Le16(header + kHeads);
  geometry.sectors_per_track = Le16(header + kSectorsPerTrack);
  geometry.cylinders = header[kCylinders];
  const uint8_t density = header[kDensity];
  return Le16(header + kSectorSize) == kSectorBytes && header[kFirstSectorLess1] == 0 &&
         (density == kDoubleDensity || density == kHighDensity) && (geometry.heads == 1 || geometry.heads == 2) &&
         geometry.sectors_per_track >= 1 && geometry.sectors_per_track <= kMostSectorsPerTrack &&
         geometry.cylinders >= 1;
}

}  // namespace

uint32_t DataCrc(std::span<const uint8_t> data) {
  uint32_t crc = 0;
  size_t at = 0;
  for (; data.size() - at >= 8; at += 8) {
    const uint8_t* b = &data[at];
    const auto& [state, place] = kCrcTables;
    crc = state[0][crc & 0xFF] ^ state[1][(crc >> 8) & 0xFF] ^ state[2][(crc >> 16) & 0xFF] ^ state[3][crc >> 24] ^
          place[0][b[0]] ^ place[1][b[1]] ^ place[2][b[2]] ^ place[3][b[3]] ^ place[4][b[4]] ^
          place[5][b[5]] ^ place[6][b[6]] ^ place[7][b[7]];
  }
  for (; at < data.size(); ++at) crc = Step(crc) ^ kCrc32[data[at] & 0x3F];
  return crc;
}

bool Decode(std::span<const uint8_t> file, Disk& disk) {
  Geometry stored;
  if (file.size() < kHeaderBytes || !HeaderGeometry(file.data(), stored)) return false;
  const size_t data = kHeaderBytes + Le16(&file[kCommentBytes]);
  if (data > file.size()) return false;
  const uint32_t held = stored.cylinders * stored.heads * stored.sectors_per_track;
  disk.bytes.resize(size_t{held} * kSectorBytes);
  if (!Expand(file.subspan(data), disk.bytes)) return false;
  // Old images hold no CRC.
  const uint32_t crc = Le32(&file[kDataCrc]);
  if (crc != 0 && crc != DataCrc(disk.bytes)) return false;
  Geometry boot;
  if (!DosGeometry(disk.bytes.data(), boot) || boot.heads != stored.heads ||
      boot.sectors_per_track != stored.sectors_per_track || boot.cylinders == 0)
    return false;
  disk.sectors = boot.cylinders * boot.heads * boot.sectors_per_track;
  disk.held = std::min(disk.sectors, held);
  return true;
}

}  // namespace zeb::copyqm
