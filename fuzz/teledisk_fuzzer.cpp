// Any bytes as a TeleDisk image, held to libdsk: whatever the image
// reader's own decoder takes on must read as libdsk reads it, sector for
// sector; and decoding must never crash or read past a bound. The input's
// third byte (the volume's place in a set of files) says how the input is
// used: 1 (modulo 4), as the file itself in the normal form, its first two
// bytes made "TD" and its header's CRC right, so that mutations reach past
// the header; 3, as a file in advanced compression (made "td", the third
// byte 0 as libdsk wants it, the CRC right), so that mutations reach every
// bit of the compressed stream; even, as the choices of a small writer of
// images (geometry, boot sector, sector order, flags and methods, mostly of
// the kinds the decoder takes on; in either form, the compressed stream
// now and then damaged), since few mutations of a whole file keep its
// tracks whole.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <utility>
#include <vector>

#include "platform/drives/fat/image_reader/teledisk_image.h"
#include "support/libdsk_reference.h"
#include "support/teledisk_advanced.h"

namespace {

constexpr size_t kSector = 512;

// The input's bytes one at a time, zeros past its end.
class Choices {
 public:
  Choices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Below(uint32_t count) { return Next() % count; }
  bool Rarely() { return Below(16) == 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void MendHeader(std::vector<uint8_t>& file, bool advanced = false) {
  file[0] = advanced ? 't' : 'T';
  file[1] = advanced ? 'd' : 'D';
  if (advanced) file[2] = 0;
  const uint16_t crc = zeb::teledisk::Crc({file.data(), zeb::teledisk::kHeaderBytes - 2});
  file[10] = static_cast<uint8_t>(crc);
  file[11] = static_cast<uint8_t>(crc >> 8);
}

// A DOS boot sector for that geometry, a few of its bytes then as the
// input has them.
std::vector<uint8_t> BootSector(Choices& choose, uint32_t heads, uint32_t sectors_per_track,
                                uint32_t cylinders) {
  std::vector<uint8_t> boot(kSector, 0);
  boot[0] = 0xEB;
  boot[11] = 0, boot[12] = 2;
  const uint32_t total = cylinders * heads * sectors_per_track;
  boot[19] = static_cast<uint8_t>(total), boot[20] = static_cast<uint8_t>(total >> 8);
  boot[21] = 0xF0;
  boot[24] = static_cast<uint8_t>(sectors_per_track);
  boot[26] = static_cast<uint8_t>(heads);
  for (uint32_t count = choose.Below(4); count > 0; --count)
    boot[choose.Below(32) | (choose.Below(2) ? 480 : 0)] = choose.Next();
  return boot;
}

// A sector's 512 bytes stored as runs: literal or repeated, mostly filling
// them exactly.
void AppendRuns(Choices& choose, const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
  for (size_t filled = 0; filled < kSector;) {
    uint8_t type = static_cast<uint8_t>(choose.Rarely() ? choose.Below(10) : choose.Below(4));
    size_t count = 1 + choose.Below(255);
    if (!choose.Rarely()) {
      // A pattern that does not fit gives way to literal bytes.
      if ((size_t{1} << type) > kSector - filled) type = 0;
      count = std::min(count, (kSector - filled) >> (type == 0 ? 0 : type));
    }
    const size_t unit = type == 0 ? count : size_t{1} << type;
    out.push_back(type);
    out.push_back(static_cast<uint8_t>(count));
    for (size_t k = 0; k < unit; ++k) out.push_back(bytes[(filled + k) % kSector]);
    filled += type == 0 ? count : unit * count;
  }
}

void AppendData(Choices& choose, const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
  const uint8_t method = static_cast<uint8_t>(choose.Rarely() ? choose.Next() : choose.Below(3));
  std::vector<uint8_t> stored;
  if (method == 0) {
    stored = bytes;
  } else if (method == 1) {
    const uint32_t pairs = choose.Rarely() ? choose.Next() : kSector / 2;
    stored = {static_cast<uint8_t>(pairs), static_cast<uint8_t>(pairs >> 8), bytes[0], bytes[1]};
  } else {
    AppendRuns(choose, bytes, stored);
  }
  const int off = choose.Rarely() ? static_cast<int>(choose.Below(3)) - 1 : 0;
  Put16(out, static_cast<uint32_t>(static_cast<int>(stored.size()) + 1 + off));
  out.push_back(method);
  out.insert(out.end(), stored.begin(), stored.end());
}

std::vector<uint8_t> WrittenImage(Choices& choose) {
  const uint32_t heads = 1 + choose.Below(2);
  const uint32_t sectors_per_track = 1 + choose.Below(40);
  const uint32_t cylinders = 1 + choose.Below(4);
  const uint8_t rate = static_cast<uint8_t>(choose.Rarely() ? choose.Next() : choose.Below(3));
  const uint32_t boot_cylinders = cylinders + choose.Below(3) - 1;  // one fewer, the same, one more
  const std::vector<uint8_t> boot = BootSector(choose, heads, sectors_per_track, boot_cylinders);
  const bool comment = choose.Rarely();
  std::vector<uint8_t> file = {
      0, 0, 0, 0, 0x15, rate, 4, static_cast<uint8_t>(comment ? 0x80 : 0), 0, static_cast<uint8_t>(heads),
      0, 0};
  MendHeader(file);
  if (comment) {
    const uint32_t length = choose.Below(40);
    file.insert(file.end(), {0, 0});
    Put16(file, length);
    for (uint32_t k = 0; k < 6 + length; ++k) file.push_back(choose.Next());
  }
  const uint32_t tracks = cylinders * heads + (choose.Rarely() ? choose.Below(3) : 0);
  for (uint32_t track = 0; track < tracks; ++track) {
    std::vector<uint8_t> ids(sectors_per_track);
    std::iota(ids.begin(), ids.end(), 1);
    for (size_t k = ids.size(); k > 1; --k)
      std::swap(ids[k - 1], ids[choose.Below(static_cast<uint32_t>(k))]);
    if (choose.Rarely()) ids[choose.Below(sectors_per_track)] = choose.Next();
    const uint8_t cylinder = static_cast<uint8_t>(track / heads), head = static_cast<uint8_t>(track % heads);
    file.insert(file.end(), {static_cast<uint8_t>(ids.size()), cylinder,
                             static_cast<uint8_t>(choose.Rarely() ? choose.Next() : head), 0});
    for (const uint8_t id : ids) {
      const uint8_t flags = static_cast<uint8_t>(choose.Rarely() ? 1 << choose.Below(8) : 0);
      const uint8_t size_code = static_cast<uint8_t>(choose.Rarely() ? choose.Below(4) : 2);
      file.insert(file.end(), {cylinder, head, id, size_code, flags, 0});
      if (flags & 0x30) continue;
      std::vector<uint8_t> bytes(kSector);
      if (track == 0 && id == 1) {
        bytes = boot;
      } else {
        const uint8_t fill = choose.Next(), step = static_cast<uint8_t>(choose.Below(3));
        for (size_t k = 0; k < kSector; ++k) bytes[k] = static_cast<uint8_t>(fill + (k / 2) * step * id);
      }
      AppendData(choose, bytes, file);
    }
  }
  if (!choose.Rarely()) file.insert(file.end(), {0xFF, 0, 0, 0});
  return file;
}

// The writer's image in the form the input chooses: normal, or advanced
// compression (literals only or with matches; now and then ended as the
// compressor's writer ends it), its stream now and then damaged (bits
// flipped, cut short).
std::vector<uint8_t> WrittenFile(Choices& choose) {
  const uint32_t form = choose.Below(3);
  const bool damaged = choose.Rarely();
  std::vector<uint8_t> file = WrittenImage(choose);
  if (form == 0) return file;
  file = zeb::testing::TeleDiskAdvanced(file, form == 2, !choose.Rarely());
  if (!damaged) return file;
  const size_t stream = file.size() - zeb::teledisk::kHeaderBytes;
  for (uint32_t flips = choose.Below(4); flips > 0; --flips)
    file[zeb::teledisk::kHeaderBytes + (choose.Next() * 257u + choose.Next()) % stream] ^=
        static_cast<uint8_t>(1 << choose.Below(8));
  file.resize(file.size() - std::min<size_t>(stream, choose.Below(8)));
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file;
  if (size >= zeb::teledisk::kHeaderBytes && (data[2] & 1)) {
    file.assign(data, data + size);
    MendHeader(file, data[2] & 2);
  } else {
    Choices choose(data + std::min<size_t>(size, 3), size - std::min<size_t>(size, 3));
    file = WrittenFile(choose);
  }
  zeb::teledisk::Disk disk;
  std::vector<uint8_t> bytes;
  if (zeb::teledisk::Decode(file, disk, bytes) &&
      !zeb::testing::LibdskReadsTheSame(file, "tele", disk.sectors, disk.sectors, bytes))
    std::abort();
  return 0;
}
