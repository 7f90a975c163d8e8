#include "platform/drives/fat/image_reader/imagedisk_image.h"

#include <algorithm>
#include <bitset>
#include <cstring>

#include "platform/drives/fat/image_reader/dos_boot_geometry.h"

namespace zeb::imagedisk {

namespace {

constexpr size_t kSectorBytes = 512;
/// Ends the file's comment (and its first line, when no comment follows).
constexpr uint8_t kCommentEnd = 0x1A;

// A track's header: its recording mode, cylinder, head (and map flags),
// sector count and sector size code, then the sector IDs.
constexpr size_t kTrackHeadBytes = 5;
// The modes taken on: MFM at 500, 300 and 250 kbit/s. Every track of a
// disk must be recorded alike, so that libdsk's density check passes each
// track as it passes the first.
constexpr uint8_t kFirstMfmMode = 3;
constexpr uint8_t kLastMfmMode = 5;
constexpr uint8_t kSize512 = 2;  ///< 128 << 2

// The data records taken on; deleted, unreadable and absent data are left
// to libdsk.
constexpr uint8_t kNormal = 1;
constexpr uint8_t kCompressed = 2;  ///< one byte, the whole sector of it

// Where the tracks begin: past the "IMD " line and, when that line ends
// in a line feed, the comment after it, each as far as libdsk reads it.
bool TracksStart(std::span<const uint8_t> file, size_t& at) {
  if (file.size() < 4 || std::memcmp(file.data(), "IMD ", 4) != 0) return false;
  const auto line_end = std::find_if(file.begin(), file.end(),
                                     [](uint8_t byte) { return byte == '\n' || byte == kCommentEnd; });
  if (line_end == file.end()) return false;
  const auto comment_end =
      *line_end == kCommentEnd ? line_end : std::find(line_end + 1, file.end(), kCommentEnd);
  if (comment_end == file.end()) return false;
  at = static_cast<size_t>(comment_end - file.begin()) + 1;
  return true;
}

// libdsk's probe reads the first sector ID of the first track; these
// make it take the disk for an Ampro or CPC one instead of reading its
// boot sector.
bool ProbeReadsBootSector(uint8_t first_id) {
  return (first_id & 0xF0) != 0x10 && (first_id & 0xC0) != 0x40 && (first_id & 0xC0) != 0xC0;
}

// What the tracks have in common, from the first two.
struct Shape {
  uint8_t mode = 0;
  uint32_t heads = 1;
  uint32_t sectors_per_track = 0;
  uint8_t first_id = 0;
};

// One track, the `track`-th of the file, from `at`: its records' places
// put in `records` by sector ID; false for a track the decoder does not
// take on.
bool ReadTrack(std::span<const uint8_t> file, size_t& at, uint32_t track, Shape& shape,
               std::vector<uint32_t>& records) {
  if (file.size() - at < kTrackHeadBytes) return false;
  const uint8_t* head = &file[at];
  if (track == 0) {
    shape.mode = head[0];
    shape.sectors_per_track = head[3];
  } else if (track == 1 && head[1] == 0 && head[2] == 1) {
    shape.heads = 2;
  }
  const uint32_t n = shape.sectors_per_track;
  if (head[0] != shape.mode || shape.mode < kFirstMfmMode || shape.mode > kLastMfmMode ||
      head[1] != track / shape.heads || head[2] != track % shape.heads || head[3] != n || n == 0 ||
      head[4] != kSize512)
    return false;
  at += kTrackHeadBytes;
  if (file.size() - at < n) return false;
  const uint8_t* ids = &file[at];
  at += n;
  if (track == 0) shape.first_id = ids[0];
  std::bitset<256> seen;
  const size_t base = records.size();
  records.resize(base + n);
  for (uint32_t k = 0; k < n; ++k) {
    const uint8_t id = ids[k];
    if (id == 0 || id > n || seen[id] || at == file.size()) return false;
    seen[id] = true;
    records[base + id - 1] = static_cast<uint32_t>(at);
    const size_t size = file[at] == kNormal ? 1 + kSectorBytes : file[at] == kCompressed ? 2 : 0;
    if (size == 0 || file.size() - at < size) return false;
    at += size;
  }
  return true;
}

}  // namespace

bool Inspect(std::span<const uint8_t> file, Disk& disk) {
  size_t at = 0;
  // The reader's files are far below the 4 GiB a record's place can name.
  if (file.size() > UINT32_MAX || !TracksStart(file, at)) return false;
  Shape shape;
  disk.records.clear();
  uint32_t tracks = 0;
  for (; at < file.size(); ++tracks)
    if (!ReadTrack(file, at, tracks, shape, disk.records)) return false;
  if (tracks == 0 || tracks % shape.heads != 0 || !ProbeReadsBootSector(shape.first_id)) return false;
  uint8_t boot[kSectorBytes];
  ReadSector(file, disk, 0, boot);
  image_reader::BootGeometry geometry;
  if (!image_reader::DosBootGeometry(boot, geometry) || geometry.heads != shape.heads ||
      geometry.sectors_per_track != shape.sectors_per_track || geometry.cylinders == 0)
    return false;
  disk.sectors = geometry.cylinders * geometry.heads * geometry.sectors_per_track;
  disk.held = std::min<uint32_t>(disk.sectors, static_cast<uint32_t>(disk.records.size()));
  return true;
}

void ReadSector(std::span<const uint8_t> file, const Disk& disk, uint32_t sector, uint8_t* out) {
  const size_t at = disk.records[sector];
  if (file[at] == kNormal) {
    std::memcpy(out, &file[at + 1], kSectorBytes);
  } else {
    std::memset(out, file[at + 1], kSectorBytes);
  }
}

bool Decode(std::span<const uint8_t> file, Disk& disk, std::vector<uint8_t>& bytes) {
  if (!Inspect(file, disk)) return false;
  bytes.resize(size_t{disk.held} * kSectorBytes);
  for (uint32_t sector = 0; sector < disk.held; ++sector)
    ReadSector(file, disk, sector, &bytes[size_t{sector} * kSectorBytes]);
  return true;
}

}  // namespace zeb::imagedisk
