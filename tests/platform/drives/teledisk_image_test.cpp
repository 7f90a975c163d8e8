// The image reader's own TeleDisk decoder against libdsk: for every image
// it takes on, exactly the sectors libdsk reads (their bytes, which of them
// can be read, how many); everything else it declines, and libdsk reads it
// as before.

#include "platform/drives/fat/image_reader/teledisk_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/disk_images.h"
#include "support/libdsk_reference.h"
#include "support/teledisk_advanced.h"

namespace zeb {
namespace {

using testing::TempFolder;

constexpr size_t kSector = 512;

// How a test image is written: its geometry and header, how its sectors'
// data are stored, and how it is damaged.
struct Layout {
  uint32_t heads = 2, sectors_per_track = 18, cylinders = 80;
  uint8_t rate = 2;  // 0 double density, 2 high; bit 7 FM
  std::string comment;
  enum class Method { kBest, kWhole, kRuns } method = Method::kBest;
  int pattern_log2 = 1;     // the runs' repeated pattern: 1 << this bytes
  uint32_t interleave = 1;  // sectors k apart on the track: 1, 1 + k, ...
  uint32_t rotate = 0;      // the track starts this many sectors on
  // Advanced compression ("td"): none, every byte a literal, or with matches.
  enum class Advanced { kNone, kLiterals, kMatches } advanced = Advanced::kNone;
  bool unpadded = false;  // its stream ended as the compressor's writer ends it
  uint8_t volume = 0;     // the header's third byte: the file's place in a set
  bool bad_header_crc = false;
  size_t cut_off = 0;    // bytes cut off the file's end
  bool no_end = false;   // no end-of-tracks record
  std::string trailing;  // bytes past the end-of-tracks record
  // One sector (cylinder 1, head 0, number 3), changed:
  uint8_t flags = 0;         // its flags (0x04 deleted, 0x02 bad CRC, 0x20 no data...)
  uint8_t size_code = 2;     // its size: 128 << this
  int method_override = -1;  // its method byte
  int length_delta = 0;      // added to its data's length field
  uint32_t pairs = 256;      // stored as one pair, this many times
  bool overrun = false;      // stored as runs that fill more than it
  uint8_t id = 3;            // its number
  // Tracks:
  bool swap_tracks = false;  // (0, 1) after (1, 0)
  bool track_twice = false;  // (2, 0) written twice
  uint32_t short_track = 0;  // a track (cylinder 5, head 0) of this many sectors
};

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// 512 bytes as runs: a pattern of 1 << log2 bytes repeated when it comes
// twice or more, the rest in literal runs.
std::vector<uint8_t> Runs(const uint8_t* data, size_t size, int log2) {
  const size_t unit = size_t{1} << log2;
  std::vector<uint8_t> out;
  size_t literal_at = SIZE_MAX;
  for (size_t at = 0; at < size;) {
    size_t repeats = 0;
    while (at + (repeats + 1) * unit <= size && repeats < 255 &&
           std::memcmp(data + at, data + at + repeats * unit, unit) == 0)
      ++repeats;
    if (repeats >= 2) {
      out.push_back(static_cast<uint8_t>(log2));
      out.push_back(static_cast<uint8_t>(repeats));
      out.insert(out.end(), data + at, data + at + unit);
      at += repeats * unit;
      literal_at = SIZE_MAX;
      continue;
    }
    if (literal_at == SIZE_MAX || out[literal_at + 1] == 255) {
      literal_at = out.size();
      out.push_back(0);
      out.push_back(0);
    }
    ++out[literal_at + 1];
    out.push_back(data[at++]);
  }
  return out;
}

// A sector's data record: its length, method and stored bytes.
void AppendData(const uint8_t* data, size_t size, const Layout& layout, bool changed,
                std::vector<uint8_t>& out) {
  bool one_pair = true;
  for (size_t k = 2; k < size; ++k) one_pair = one_pair && data[k] == data[k % 2];
  std::vector<uint8_t> stored;
  uint8_t method = 0;
  const std::vector<uint8_t> runs = Runs(data, size, layout.pattern_log2);
  if (changed && layout.pairs != 256) {
    method = 1,
    stored = {static_cast<uint8_t>(layout.pairs), static_cast<uint8_t>(layout.pairs >> 8), data[0], data[1]};
  } else if (changed && layout.overrun) {
    method = 2, stored = {1, 255, data[0], data[1], 1, 2, data[0], data[1]};  // 514 bytes
  } else if (layout.method == Layout::Method::kRuns ||
             (layout.method == Layout::Method::kBest && !one_pair && runs.size() < size)) {
    method = 2, stored = runs;
  } else if (layout.method == Layout::Method::kBest && one_pair) {
    method = 1,
    stored = {static_cast<uint8_t>(size / 2), static_cast<uint8_t>(size / 2 >> 8), data[0], data[1]};
  } else {
    stored.assign(data, data + size);
  }
  if (changed && layout.method_override >= 0) method = static_cast<uint8_t>(layout.method_override);
  Put16(out,
        static_cast<uint32_t>(static_cast<int>(stored.size()) + 1 + (changed ? layout.length_delta : 0)));
  out.push_back(method);
  out.insert(out.end(), stored.begin(), stored.end());
}

// The sector numbers of a track in the order they are written.
std::vector<uint32_t> TrackOrder(uint32_t count, const Layout& layout) {
  std::vector<uint32_t> order;
  for (uint32_t start = 1; start <= layout.interleave; ++start)
    for (uint32_t id = start; id <= count; id += layout.interleave) order.push_back(id);
  std::rotate(order.begin(), order.begin() + layout.rotate % count, order.end());
  return order;
}

void AppendTrack(const std::vector<uint8_t>& data, uint32_t cylinder, uint32_t head, const Layout& layout,
                 std::vector<uint8_t>& file) {
  const uint32_t count =
      cylinder == 5 && head == 0 && layout.short_track ? layout.short_track : layout.sectors_per_track;
  const size_t track_at = file.size();
  file.insert(file.end(), {static_cast<uint8_t>(count), static_cast<uint8_t>(cylinder),
                           static_cast<uint8_t>(head | (layout.rate & 0x80))});
  file.push_back(static_cast<uint8_t>(teledisk::Crc({&file[track_at], 3})));
  for (uint32_t id : TrackOrder(count, layout)) {
    const bool changed = cylinder == 1 && head == 0 && id == 3;
    const size_t size = changed ? size_t{128} << layout.size_code : kSector;
    const size_t logical = (size_t{cylinder} * layout.heads + head) * layout.sectors_per_track + id - 1;
    std::vector<uint8_t> bytes(size, 0);
    std::copy_n(data.begin() + static_cast<long>(logical * kSector), std::min(size, kSector), bytes.begin());
    const uint8_t flags = changed ? layout.flags : 0;
    file.insert(file.end(), {static_cast<uint8_t>(cylinder), static_cast<uint8_t>(head),
                             static_cast<uint8_t>(changed ? layout.id : id),
                             static_cast<uint8_t>(changed ? layout.size_code : 2), flags,
                             static_cast<uint8_t>(teledisk::Crc(bytes))});
    if (flags & 0x30) continue;  // no data recorded
    AppendData(bytes.data(), size, layout, changed, file);
  }
}

// A TeleDisk file of the raw image's first cylinders (zeros past its end).
std::vector<uint8_t> TeleDiskFile(const std::vector<uint8_t>& raw, const Layout& layout) {
  std::vector<uint8_t> data(size_t{layout.cylinders} * layout.heads * layout.sectors_per_track * kSector);
  std::copy_n(raw.begin(), std::min(raw.size(), data.size()), data.begin());
  std::vector<uint8_t> file = {'T',
                               'D',
                               layout.volume,
                               0x5A,
                               0x15,
                               layout.rate,
                               4,
                               static_cast<uint8_t>(layout.comment.empty() ? 0 : 0x80),
                               0,
                               static_cast<uint8_t>(layout.heads)};
  Put16(file, teledisk::Crc(file));
  if (!layout.comment.empty()) {
    std::vector<uint8_t> block;
    Put16(block, static_cast<uint32_t>(layout.comment.size()));
    block.insert(block.end(), {93, 4, 17, 12, 30, 5});  // 1993-05-17 12:30:05
    block.insert(block.end(), layout.comment.begin(), layout.comment.end());
    Put16(file, teledisk::Crc(block));
    file.insert(file.end(), block.begin(), block.end());
  }
  std::vector<std::pair<uint32_t, uint32_t>> tracks;
  for (uint32_t cylinder = 0; cylinder < layout.cylinders; ++cylinder)
    for (uint32_t head = 0; head < layout.heads; ++head) tracks.emplace_back(cylinder, head);
  if (layout.swap_tracks) std::swap(tracks[1], tracks[2]);
  if (layout.track_twice) tracks.insert(tracks.begin() + 5, tracks[4]);
  for (const auto& [cylinder, head] : tracks) AppendTrack(data, cylinder, head, layout, file);
  if (!layout.no_end) file.insert(file.end(), {0xFF, 0xFF, 0xFF, 0x00});
  file.insert(file.end(), layout.trailing.begin(), layout.trailing.end());
  if (layout.advanced != Layout::Advanced::kNone) {
    file = testing::TeleDiskAdvanced(file, layout.advanced == Layout::Advanced::kMatches, !layout.unpadded);
    file[2] = layout.volume;  // the header's CRC as it was
  }
  if (layout.bad_header_crc) file[10] ^= 1;
  file.resize(file.size() - std::min(file.size(), layout.cut_off));
  return file;
}

TEST(TeleDiskImage, TakesOnWhatLibdskReadsAsDosAndReadsTheSameSectors) {
  if (!testing::HaveImageTools()) GTEST_SKIP() << "the mtools are missing";
  TempFolder folder;
  testing::DosDiskSet disks(folder);
  std::vector<uint8_t>& hd = disks.hd;
  // Its last sectors one pair of bytes over and over (stored as one pair).
  for (size_t at = hd.size() - 4 * kSector; at < hd.size(); at += 2) hd[at] = 0xAB, hd[at + 1] = 0xCD;
  const std::vector<uint8_t>&dd = disks.dd, &small = disks.small, &single = disks.single;
  const std::vector<uint8_t> cpm = disks.NoDosBootSector();
  const std::vector<uint8_t> odd_bpb = disks.OtherGeometryInItsBootSector();

  struct Case {
    const char* what;
    const std::vector<uint8_t>* raw;
    Layout layout;
    bool taken;  // the decoder takes it on, and reads the raw image from it
  };
  const auto with = [](auto change) {
    Layout layout;
    change(layout);
    return layout;
  };
  const auto dd720 = [](Layout& l) { l.sectors_per_track = 9, l.rate = 0; };
  const std::vector<Case> cases = {
      {"1.44 MB", &hd, {}, true},
      {"720 KB, double density", &dd, with(dd720), true},
      {"720 KB at 300 kbps", &dd, with([&](Layout& l) { dd720(l), l.rate = 1; }), true},
      {"1.44 MB marked double density", &hd, with([](Layout& l) { l.rate = 0; }), true},
      {"360 KB", &small, with([&](Layout& l) { dd720(l), l.cylinders = 40; }), true},
      {"160 KB, one side", &single,
       with([&](Layout& l) { dd720(l), l.heads = 1, l.sectors_per_track = 8, l.cylinders = 40; }), true},
      {"every sector whole", &hd, with([](Layout& l) { l.method = Layout::Method::kWhole; }), true},
      {"every sector as runs of pairs", &hd, with([](Layout& l) { l.method = Layout::Method::kRuns; }), true},
      {"runs of 8-byte patterns", &hd,
       with([](Layout& l) { l.method = Layout::Method::kRuns, l.pattern_log2 = 3; }), true},
      {"runs of 256-byte patterns", &hd,
       with([](Layout& l) { l.method = Layout::Method::kRuns, l.pattern_log2 = 8; }), true},
      {"interleave 2", &hd, with([](Layout& l) { l.interleave = 2; }), true},
      {"interleave 3, each track from sector 7", &dd,
       with([&](Layout& l) { dd720(l), l.interleave = 3, l.rotate = 2; }), true},
      {"a comment", &hd, with([](Layout& l) { l.comment = std::string("Tax returns 1993\0\0\x8e\x99", 20); }),
       true},
      {"82 cylinders, 80 in the boot sector", &hd, with([](Layout& l) { l.cylinders = 82; }), true},
      {"bytes past the last track", &hd, with([](Layout& l) { l.trailing = "junk"; }), true},
      {"the end of tracks cut short by a byte", &hd, with([](Layout& l) { l.cut_off = 1; }), true},
      {"no end of tracks", &hd, with([](Layout& l) { l.no_end = true; }), true},
      {"advanced compression, literals only", &hd,
       with([](Layout& l) { l.advanced = Layout::Advanced::kLiterals; }), true},
      {"advanced compression with matches", &hd,
       with([](Layout& l) { l.advanced = Layout::Advanced::kMatches; }), true},
      {"advanced compression, 720 KB, every sector whole, a comment", &dd, with([&](Layout& l) {
         dd720(l), l.method = Layout::Method::kWhole, l.comment = "Accounts";
         l.advanced = Layout::Advanced::kMatches;
       }),
       true},
      {"advanced compression, 82 cylinders, interleave 2", &hd,
       with([](Layout& l) { l.cylinders = 82, l.interleave = 2, l.advanced = Layout::Advanced::kMatches; }),
       true},
      {"advanced compression ended as its writer ends it", &hd,
       with([](Layout& l) { l.advanced = Layout::Advanced::kMatches, l.unpadded = true; }), true},
      {"advanced compression, literals only, ended as its writer ends it", &dd,
       with([&](Layout& l) { dd720(l), l.advanced = Layout::Advanced::kLiterals, l.unpadded = true; }), true},
      // Declined: libdsk refuses them, reads them by other rules, or reads
      // what only it can say of them.
      {"advanced compression, the file's place in a set 1", &hd,
       with([](Layout& l) { l.advanced = Layout::Advanced::kMatches, l.volume = 1; }), false},
      {"advanced compression, a wrong header CRC", &hd,
       with([](Layout& l) { l.advanced = Layout::Advanced::kMatches, l.bad_header_crc = true; }), false},
      {"advanced compression cut short in a track", &hd,
       with([](Layout& l) { l.advanced = Layout::Advanced::kMatches, l.cut_off = 30; }), false},
      {"advanced compression of a deleted sector", &hd,
       with([](Layout& l) { l.advanced = Layout::Advanced::kLiterals, l.flags = 0x04; }), false},
      {"a wrong header CRC", &hd, with([](Layout& l) { l.bad_header_crc = true; }), false},
      {"FM", &dd, with([&](Layout& l) { dd720(l), l.rate = 0x80; }), false},
      {"extra density", &hd, with([](Layout& l) { l.rate = 3; }), false},
      {"cut short in a track", &hd, with([](Layout& l) { l.cut_off = 20000; }), false},
      {"short: 60 of 80 cylinders", &hd, with([](Layout& l) { l.cylinders = 60; }), false},
      {"a deleted sector", &hd, with([](Layout& l) { l.flags = 0x04; }), false},
      {"a sector with a bad CRC", &hd, with([](Layout& l) { l.flags = 0x02; }), false},
      {"a sector without data", &hd, with([](Layout& l) { l.flags = 0x20; }), false},
      {"a sector left out as unallocated", &hd, with([](Layout& l) { l.flags = 0x10; }), false},
      {"a duplicated sector", &hd, with([](Layout& l) { l.flags = 0x01; }), false},
      {"a 256-byte sector", &hd, with([](Layout& l) { l.size_code = 1; }), false},
      {"a 1024-byte sector", &hd, with([](Layout& l) { l.size_code = 3; }), false},
      {"an unknown method", &hd, with([](Layout& l) { l.method_override = 3; }), false},
      {"a data length that disagrees", &hd, with([](Layout& l) { l.length_delta = 1; }), false},
      {"one pair 255 times", &hd, with([](Layout& l) { l.pairs = 255; }), false},
      {"runs past the sector's end", &hd, with([](Layout& l) { l.overrun = true; }), false},
      {"a sector numbered twice", &hd, with([](Layout& l) { l.id = 4; }), false},
      {"a sector numbered 0", &hd, with([](Layout& l) { l.id = 0; }), false},
      {"tracks out of order", &hd, with([](Layout& l) { l.swap_tracks = true; }), false},
      {"a track twice", &hd, with([](Layout& l) { l.track_twice = true; }), false},
      {"a track of 17 sectors", &hd, with([](Layout& l) { l.short_track = 17; }), false},
      {"the first sector of the first track numbered 16", &hd, with([](Layout& l) { l.rotate = 15; }), false},
      {"no DOS boot sector", &cpm, {}, false},
      {"a boot sector's geometry other than the file's", &odd_bpb, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> file = TeleDiskFile(*c.raw, c.layout);
    const std::string path = folder / "disk.td0";
    testing::WriteFileBytes(path, file);
    teledisk::Disk disk;
    std::vector<uint8_t> bytes;
    const bool taken = teledisk::Decode(file, disk, bytes);
    ASSERT_EQ(taken, c.taken);
    if (!taken) continue;  // the reader has libdsk read it, whatever it makes of it
    EXPECT_EQ(testing::DifferenceFromLibdsk(path, "tele", disk.sectors, disk.sectors, bytes), "");
    EXPECT_TRUE(bytes == *c.raw);
  }
}

// The images libdsk itself writes, as people make them.
TEST(TeleDiskImage, ReadsLibdsksOwnImagesAsTheirRawDisks) {
  if (!testing::HaveImageTools()) GTEST_SKIP() << "the mtools are missing";
  if (!testing::HaveDsktrans()) GTEST_SKIP() << "dsktrans is missing";
  TempFolder folder;
  for (const char* format : {"-f 1440", "-f 720"}) {
    SCOPED_TRACE(format);
    std::vector<uint8_t> raw;
    const std::string path = testing::DsktransImage(folder, format, "tele", raw);
    ASSERT_FALSE(path.empty());
    teledisk::Disk disk;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(teledisk::Decode(testing::FileBytes(path), disk, bytes));
    EXPECT_TRUE(bytes == raw);
    EXPECT_EQ(testing::DifferenceFromLibdsk(path, "tele", disk.sectors, disk.sectors, bytes), "");
    // The same file in advanced compression.
    const std::string advanced = folder / "advanced.td0";
    testing::WriteFileBytes(advanced, testing::TeleDiskAdvanced(testing::FileBytes(path), true));
    ASSERT_TRUE(teledisk::Decode(testing::FileBytes(advanced), disk, bytes));
    EXPECT_TRUE(bytes == raw);
    EXPECT_EQ(testing::DifferenceFromLibdsk(advanced, "tele", disk.sectors, disk.sectors, bytes), "");
  }
}

}  // namespace
}  // namespace zeb
