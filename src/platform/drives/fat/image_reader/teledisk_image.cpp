#include "platform/drives/fat/image_reader/teledisk_image.h"

#include <cstring>
#include <limits>

#include "platform/drives/fat/image_reader/dos_boot_geometry.h"
#include "platform/drives/fat/image_reader/teledisk_lzh.h"

namespace zeb::teledisk {

namespace {

constexpr size_t kSectorBytes = 512;
constexpr uint8_t kSectorSizeCode = 2;  // 128 << 2 bytes
/// The most sectors a track of a real diskette holds (2.88 MB: 36).
constexpr uint32_t kMostSectorsPerTrack = 63;

// The header: its data rate (0 and 1 double density, 2 high; bit 7 FM) and
// the flag that a comment block follows it.
constexpr size_t kDataRate = 5;
constexpr uint8_t kHighDensity = 2;
constexpr uint8_t kFm = 0x80;
constexpr size_t kStepping = 7;
constexpr uint8_t kHasComment = 0x80;
/// The comment block: its CRC, its length, the date; then the text.
constexpr size_t kCommentHeaderBytes = 10;

/// A track header: sectors, cylinder, head (bit 7 FM), CRC.
constexpr size_t kTrackHeaderBytes = 4;
/// The sectors of the track header that ends the file.
constexpr uint8_t kEndOfTracks = 0xFF;
/// A sector header: its ID (cylinder, head, number, size code), its
/// flags (deleted, damaged, absent data...), CRC.
constexpr size_t kSectorHeaderBytes = 6;

// How a sector's data is stored, after its 16-bit length.
constexpr uint8_t kWhole = 0;  // its 512 bytes
constexpr uint8_t kPair = 1;   // a count of pairs, then one pair of bytes
constexpr uint8_t kRuns = 2;   // runs: literal bytes, or a pattern repeated
/// The longest repeated pattern taken on: 1 << 8 bytes (libdsk reads a
/// pattern into a buffer of 257).
constexpr uint8_t kLargestPatternLog2 = 8;

uint32_t Le16(const uint8_t* at) { return at[0] | uint32_t{at[1]} << 8; }

// Sector data stored as runs, from `at` (just past the method byte), that
// fill the 512 bytes exactly: true, `at` past them.
bool SkipRuns(std::span<const uint8_t> file, size_t& at) {
  for (size_t filled = 0; filled < kSectorBytes;) {
    if (file.size() - at < 2) return false;
    const uint8_t type = file[at], count = file[at + 1];
    at += 2;
    if (type > kLargestPatternLog2) return false;
    const size_t stored = type == 0 ? count : size_t{1} << type;
    const size_t bytes = type == 0 ? count : stored * count;
    if (file.size() - at < stored || kSectorBytes - filled < bytes) return false;
    at += stored;
    filled += bytes;
  }
  return true;
}

void ExpandRuns(const uint8_t* at, uint8_t* out) {
  for (size_t filled = 0; filled < kSectorBytes;) {
    const uint8_t type = at[0], count = at[1];
    at += 2;
    if (type == 0) {
      std::memcpy(out + filled, at, count);
      at += count;
      filled += count;
      continue;
    }
    const size_t size = size_t{1} << type;
    for (uint8_t k = 0; k < count; ++k, filled += size) std::memcpy(out + filled, at, size);
    at += size;
  }
}

// A sector's data from `at` (its length, method and bytes), taken on when
// its method is one of the three, it makes exactly 512 bytes and its
// length says so: true, `at` past it.
bool SkipData(std::span<const uint8_t> file, size_t& at) {
  if (file.size() - at < 3) return false;
  const uint32_t length = Le16(&file[at]);
  const uint8_t method = file[at + 2];
  const size_t start = at + 3;
  size_t end = start;
  if (method == kWhole) {
    end += kSectorBytes;
  } else if (method == kPair) {
    // A count of pairs other than 256 leaves libdsk's sector part unset.
    if (file.size() - start < 4 || Le16(&file[start]) != kSectorBytes / 2) return false;
    end += 4;
  } else if (method != kRuns || !SkipRuns(file, end)) {
    return false;
  }
  if (end > file.size() || length != end - start + 1) return false;
  at = end;
  return true;
}

// One track's sectors from `at`: each of cylinder `cylinder`, head `head`,
// 512 bytes, no flags, numbered 1..count once each; where each one's data
// is goes into records[base + number - 1]. `first` the first sector's
// number.
bool ReadTrack(std::span<const uint8_t> file, size_t& at, uint8_t cylinder, uint8_t head, uint8_t count,
               std::vector<uint32_t>& records, uint8_t& first) {
  const size_t base = records.size();
  records.resize(base + count, 0);  // 0: not seen (the header is there)
  for (uint8_t sector = 0; sector < count; ++sector) {
    if (file.size() - at < kSectorHeaderBytes) return false;
    const uint8_t* id = &file[at];
    if (id[0] != cylinder || id[1] != head || id[2] < 1 || id[2] > count || id[3] != kSectorSizeCode ||
        id[4] != 0)
      return false;
    uint32_t& record = records[base + id[2] - 1];
    if (record != 0) return false;
    if (sector == 0) first = id[2];
    at += kSectorHeaderBytes;
    record = static_cast<uint32_t>(at + 2);
    if (!SkipData(file, at)) return false;
  }
  return true;
}

/// The most an advanced-compression file is expanded to: more than any
/// diskette's tracks in the normal form (2.88 MB stored whole, with its
/// headers), far less than the reader's memory.
constexpr size_t kMostExpandedBytes = size_t{8} << 20;

bool HeaderCrcRight(std::span<const uint8_t> header) {
  return Crc(header.first(kHeaderBytes - 2)) == Le16(&header[kHeaderBytes - 2]);
}

bool IsAdvanced(std::span<const uint8_t> file) {
  return file.size() >= 2 && file[0] == 't' && file[1] == 'd';
}

// A file in advanced compression ("td", its third byte 0, its CRC right
// as it stands: libdsk's test) expanded into the normal form: the header
// made "TD" with its CRC taken again, then the expanded stream. libdsk
// reads a "td" file whose third byte is not 0 as one in the normal form,
// compressed bytes and all; this declines it.

bool ExpandAdvanced(std::span<const uint8_t> file, std::vector<uint8_t>& expanded) {
  if (file.size() < kHeaderBytes || file[2] != 0 || !HeaderCrcRight(file)) return false;
  expanded.assign(file.begin(), file.begin() + kHeaderBytes);
  expanded[0] = 'T', expanded[1] = 'D';
  const uint16_t crc = Crc({expanded.data(), kHeaderBytes - 2});
  expanded[kHeaderBytes - 2] = static_cast<uint8_t>(crc);
  expanded[kHeaderBytes - 1] = static_cast<uint8_t>(crc >> 8);
  return lzh::Expand(file.subspan(kHeaderBytes), kMostExpandedBytes, expanded);
}

// The bytes the disk's records point into.
std::span<const uint8_t> Source(std::span<const uint8_t> file, const Disk& disk) {
  return disk.expanded.empty() ? file : std::span<const uint8_t>(disk.expanded);
}

// The header, its CRC and the comment block after it: true, `at` past them,
// for a disk of MFM tracks at double or high density.
bool ReadHeader(std::span<const uint8_t> file, size_t& at) {
  if (file.size() < kHeaderBytes || file[0] != 'T' || file[1] != 'D' || !HeaderCrcRight(file)) return false;
  if ((file[kDataRate] & kFm) || file[kDataRate] > kHighDensity) return false;
  at = kHeaderBytes;
  if (!(file[kStepping] & kHasComment)) return true;
  if (file.size() - at < kCommentHeaderBytes) return false;
  at += kCommentHeaderBytes + Le16(&file[at + 2]);
  return at <= file.size();
}

}  // namespace

uint16_t Crc(std::span<const uint8_t> bytes) {
  uint16_t crc = 0;
  for (uint8_t byte : bytes) {
    crc = static_cast<uint16_t>(crc ^ byte << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0xA097 : crc << 1);
  }
  return crc;
}

bool Inspect(std::span<const uint8_t> file, Disk& disk) {
  disk.expanded.clear();
  if (IsAdvanced(file)) {
    if (!ExpandAdvanced(file, disk.expanded)) return false;
    file = disk.expanded;
  }
  size_t at = 0;
  if (file.size() > std::numeric_limits<uint32_t>::max() || !ReadHeader(file, at)) return false;
  disk.records.clear();
  // Every track once, in order: cylinder by cylinder, head 0 then head 1
  // when the second track is on head 1.
  uint32_t tracks = 0, heads = 1;
  uint8_t per_track = 0, first = 0;
  for (;; ++tracks) {
    // The tracks end at the end record, or, as libdsk ends them, where
    // fewer bytes are left than a track header holds: a file cut there,
    // or one in advanced compression whose last codes libdsk leaves unread.
    if (file.size() - at < kTrackHeaderBytes) break;
    const uint8_t count = file[at], cylinder = file[at + 1], head = file[at + 2];
    if (count == kEndOfTracks) break;
    at += kTrackHeaderBytes;
    if (tracks == 0) per_track = count;
    if (tracks == 1 && cylinder == 0 && head == 1) heads = 2;
    uint8_t first_here = 0;
    if (count != per_track || count == 0 || count > kMostSectorsPerTrack || cylinder != tracks / heads ||
        head != tracks % heads || !ReadTrack(file, at, cylinder, head, count, disk.records, first_here))
      return false;
    if (tracks == 0) first = first_here;
  }
  // libdsk's probe reads the ID of the first sector of the first track: a
  // number 0x10-0x1F makes it an Ampro disk.
  if (tracks == 0 || tracks % heads != 0 || (first & 0xF0) == 0x10) return false;
  uint8_t boot[kSectorBytes];
  ReadSector(file, disk, 0, boot);
  image_reader::BootGeometry geometry;
  if (!image_reader::DosBootGeometry(boot, geometry) || geometry.heads != heads ||
      geometry.sectors_per_track != per_track || geometry.cylinders == 0 ||
      geometry.cylinders > tracks / heads)
    return false;
  disk.sectors = geometry.cylinders * heads * per_track;
  return true;
}

void ReadSector(std::span<const uint8_t> file, const Disk& disk, uint32_t sector, uint8_t* out) {
  const uint8_t* record = &Source(file, disk)[disk.records[sector]];
  const uint8_t* data = record + 1;
  if (record[0] == kWhole) {
    std::memcpy(out, data, kSectorBytes);
  } else if (record[0] == kPair) {
    for (size_t k = 0; k < kSectorBytes; k += 2) out[k] = data[2], out[k + 1] = data[3];
  } else {
    ExpandRuns(data, out);
  }
}

bool Decode(std::span<const uint8_t> file, Disk& disk, std::vector<uint8_t>& bytes) {
  if (!Inspect(file, disk)) return false;
  bytes.resize(size_t{disk.sectors} * kSectorBytes);
  for (uint32_t sector = 0; sector < disk.sectors; ++sector)
    ReadSector(file, disk, sector, &bytes[size_t{sector} * kSectorBytes]);
  return true;
}

}  // namespace zeb::teledisk
