// The image reader's own ImageDisk decoder against libdsk: for every image
// it takes on, exactly the sectors libdsk reads (their bytes, which of
// them can be read, how many); everything else it declines, and libdsk
// reads it as before.

#include "platform/drives/fat/image_reader/imagedisk_image.h"

#include <gtest/gtest.h>

#include <numeric>

#include "support/disk_images.h"
#include "support/libdsk_reference.h"

namespace zeb {
namespace {

using testing::TempFolder;

constexpr size_t kSector = 512;

// How a test image is written: its geometry and header, how the sectors
// are ordered and coded, and what is odd or damaged in it.
struct Layout {
  uint32_t heads = 2, sectors_per_track = 18, cylinders = 80;
  uint8_t mode = 3;        // 3: MFM at 500 kbit/s, 4: 300, 5: 250; 0-2 FM
  uint8_t size_code = 2;   // 128 << code bytes a sector; 0xFF a table of sizes
  std::string comment;     // after the first line, ended by 0x1A
  bool bare_line = false;  // the first line ends in 0x1A itself, no comment
  bool unended = false;    // no 0x1A after the comment
  uint32_t interleave = 1;
  uint32_t first_id = 1;  // the ID of each track's first sector (the rest in order after it)
  int id_shift = 0;       // added to every ID: numbered from 1 + id_shift
  bool compress = true;   // a sector of one byte repeated as a compressed record
  // Changed on one track (the fourth) only:
  int record = -1;         // the type of its third record (3 deleted, 5 unreadable, 0 none...)
  uint8_t head_flags = 0;  // 0x80 a cylinder map follows the IDs, 0x40 a head map
  uint8_t other_mode = 0;  // recorded in another mode
  bool one_sector_less = false;
  bool duplicate_id = false;
  // The tracks as a whole:
  bool swap_tracks = false;   // the fifth and sixth in each other's place
  bool repeat_track = false;  // the fifth twice
  bool drop_last = false;     // the last track left out: half a cylinder
  size_t cut_off = 0;         // bytes cut off the file's end
  size_t extra = 0;           // bytes past the last track
};

// The order of a track's sector IDs, as a formatter lays them out.
std::vector<uint32_t> SectorOrder(const Layout& layout) {
  const uint32_t n = layout.sectors_per_track;
  std::vector<uint32_t> slots(n, 0);
  uint32_t at = 0;
  for (uint32_t k = 0; k < n; ++k) {
    while (slots[at]) at = (at + 1) % n;
    slots[at] = (layout.first_id - 1 + k) % n + 1;
    at = (at + layout.interleave) % n;
  }
  return slots;
}

void PutRecord(const uint8_t* data, size_t size, uint8_t type, const Layout& layout,
               std::vector<uint8_t>& file) {
  const bool uniform = std::all_of(data, data + size, [&](uint8_t byte) { return byte == data[0]; });
  const bool compressed = layout.compress && uniform;
  file.push_back(static_cast<uint8_t>(type + (compressed && type != 0 ? 1 : 0)));
  if (type == 0) return;
  if (compressed) {
    file.push_back(data[0]);
  } else {
    file.insert(file.end(), data, data + size);
  }
}

// An ImageDisk file of the raw image's first cylinders (zeros past its end).
std::vector<uint8_t> ImageDiskFile(const std::vector<uint8_t>& raw, const Layout& layout) {
  const size_t sector_bytes = layout.size_code == 0xFF ? kSector : size_t{128} << layout.size_code;
  std::string head = "IMD 1.18: 04/01/2027 06:00:00";
  head += layout.bare_line ? "" : "\r\n" + layout.comment;
  if (!layout.unended) head += '\x1A';
  std::vector<uint8_t> file(head.begin(), head.end());
  std::vector<std::pair<uint32_t, uint32_t>> tracks;
  for (uint32_t c = 0; c < layout.cylinders; ++c)
    for (uint32_t h = 0; h < layout.heads; ++h) tracks.push_back({c, h});
  if (layout.swap_tracks) std::swap(tracks[4], tracks[5]);
  if (layout.repeat_track) tracks.insert(tracks.begin() + 5, tracks[4]);
  if (layout.drop_last) tracks.pop_back();
  const std::vector<uint32_t> order = SectorOrder(layout);
  std::vector<uint8_t> data(sector_bytes);
  for (size_t t = 0; t < tracks.size(); ++t) {
    const auto [c, h] = tracks[t];
    const bool odd = t == 3;
    std::vector<uint32_t> ids = order;
    if (odd && layout.one_sector_less) ids.pop_back();
    if (odd && layout.duplicate_id) ids[1] = ids[0];
    file.push_back(odd && layout.other_mode ? layout.other_mode : layout.mode);
    file.push_back(static_cast<uint8_t>(c));
    file.push_back(static_cast<uint8_t>(h | (odd ? layout.head_flags : 0)));
    file.push_back(static_cast<uint8_t>(ids.size()));
    file.push_back(layout.size_code);
    for (uint32_t id : ids) file.push_back(static_cast<uint8_t>(static_cast<int>(id) + layout.id_shift));
    if (odd && (layout.head_flags & 0x80)) file.insert(file.end(), ids.size(), static_cast<uint8_t>(c));
    if (odd && (layout.head_flags & 0x40)) file.insert(file.end(), ids.size(), static_cast<uint8_t>(h));
    if (layout.size_code == 0xFF)
      for (size_t k = 0; k < ids.size(); ++k) file.insert(file.end(), {0x00, 0x02});
    for (size_t k = 0; k < ids.size(); ++k) {
      const size_t at =
          ((size_t{c} * layout.heads + h) * layout.sectors_per_track + ids[k] - 1) * sector_bytes;
      std::fill(data.begin(), data.end(), 0);
      if (at < raw.size()) std::copy_n(raw.begin() + static_cast<long>(at), sector_bytes, data.begin());
      const bool odd_record = odd && k == 2 && layout.record >= 0;
      PutRecord(data.data(), data.size(), static_cast<uint8_t>(odd_record ? layout.record : 1), layout, file);
    }
  }
  file.insert(file.end(), layout.extra, 0x03);
  file.resize(file.size() - std::min(file.size(), layout.cut_off));
  return file;
}

TEST(ImageDiskImage, TakesOnWhatLibdskReadsAsDosAndReadsTheSameSectors) {
  if (!testing::HaveImageTools()) GTEST_SKIP() << "the mtools are missing";
  TempFolder folder;
  const testing::DosDiskSet disks(folder);
  const std::vector<uint8_t>&hd = disks.hd, &dd = disks.dd, &small = disks.small, &single = disks.single,
        &ed = disks.ed;
  const std::vector<uint8_t> cpm = disks.NoDosBootSector();
  const std::vector<uint8_t> odd_bpb = disks.OtherGeometryInItsBootSector();

  struct Case {
    const char* what;
    const std::vector<uint8_t>* raw;
    Layout layout;
    bool taken;        // the decoder takes it on
    bool same_as_raw;  // and what it reads is the raw image
  };
  const auto with = [](auto change) {
    Layout layout;
    change(layout);
    return layout;
  };
  const std::vector<Case> cases = {
      {"1.44 MB", &hd, {}, true, true},
      {"1.44 MB, every sector as it is", &hd, with([](Layout& l) { l.compress = false; }), true, true},
      {"720 KB at 250 kbit/s", &dd, with([](Layout& l) { l.sectors_per_track = 9, l.mode = 5; }), true, true},
      {"360 KB at 300 kbit/s", &small,
       with([](Layout& l) { l.sectors_per_track = 9, l.cylinders = 40, l.mode = 4; }), true, true},
      {"160 KB, one side", &single,
       with([](Layout& l) { l.heads = 1, l.sectors_per_track = 8, l.cylinders = 40, l.mode = 5; }), true,
       true},
      {"2.88 MB, 36 sectors a track", &ed, with([](Layout& l) { l.sectors_per_track = 36; }), true, true},
      {"interleaved 2:1", &hd, with([](Layout& l) { l.interleave = 2; }), true, true},
      {"interleaved 3:1, 720 KB", &dd,
       with([](Layout& l) { l.sectors_per_track = 9, l.mode = 5, l.interleave = 3; }), true, true},
      {"each track from its sector 7", &hd, with([](Layout& l) { l.first_id = 7; }), true, true},
      // libdsk's probe takes a first ID of 0x20-0x3F for a DOS disk's too.
      {"each track from its sector 33", &ed,
       with([](Layout& l) { l.sectors_per_track = 36, l.first_id = 33; }), true, true},
      {"a comment", &hd, with([](Layout& l) { l.comment = std::string("Tax returns 1993\r\n\x8e\x99", 20); }),
       true, true},
      {"a first line that ends the header", &hd, with([](Layout& l) { l.bare_line = true; }), true, true},
      {"short: 60 of 80 cylinders", &hd, with([](Layout& l) { l.cylinders = 60; }), true, false},
      {"82 cylinders, 80 in the boot sector", &hd, with([](Layout& l) { l.cylinders = 82; }), true, true},
      // Declined: libdsk refuses them or reads them by other rules.
      {"a deleted record", &hd, with([](Layout& l) { l.record = 3; }), false, false},
      {"an unreadable record", &hd, with([](Layout& l) { l.record = 5; }), false, false},
      {"a sector with no data", &hd, with([](Layout& l) { l.record = 0; }), false, false},
      {"a cylinder map", &hd, with([](Layout& l) { l.head_flags = 0x80; }), false, false},
      {"a head map", &hd, with([](Layout& l) { l.head_flags = 0x40; }), false, false},
      {"a table of sector sizes", &hd, with([](Layout& l) { l.size_code = 0xFF; }), false, false},
      {"1024-byte sectors", &hd, with([](Layout& l) { l.size_code = 3, l.sectors_per_track = 9; }), false,
       false},
      {"FM", &small, with([](Layout& l) { l.sectors_per_track = 9, l.cylinders = 40, l.mode = 2; }), false,
       false},
      {"one track in another mode", &hd, with([](Layout& l) { l.other_mode = 5; }), false, false},
      {"one track a sector short", &hd, with([](Layout& l) { l.one_sector_less = true; }), false, false},
      {"a sector ID twice", &hd, with([](Layout& l) { l.duplicate_id = true; }), false, false},
      {"sectors numbered from 0", &hd, with([](Layout& l) { l.id_shift = -1; }), false, false},
      {"sectors numbered from 2", &hd, with([](Layout& l) { l.id_shift = 1; }), false, false},
      {"each track from its sector 17 (an Ampro disk to libdsk)", &hd,
       with([](Layout& l) { l.first_id = 17; }), false, false},
      {"two tracks out of order", &hd, with([](Layout& l) { l.swap_tracks = true; }), false, false},
      {"a track twice", &hd, with([](Layout& l) { l.repeat_track = true; }), false, false},
      {"half a cylinder at the end", &hd, with([](Layout& l) { l.drop_last = true; }), false, false},
      {"cut short by a byte", &hd, with([](Layout& l) { l.cut_off = 1; }), false, false},
      {"cut short in its middle", &hd, with([](Layout& l) { l.cut_off = 400000; }), false, false},
      {"bytes past its last track", &hd, with([](Layout& l) { l.extra = 3; }), false, false},
      {"a comment without its end", &hd,
       with([](Layout& l) { l.comment = "x", l.unended = true, l.cylinders = 0; }), false, false},
      {"no DOS boot sector", &cpm, {}, false, false},
      {"a boot sector's geometry other than the file's", &odd_bpb, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> file = ImageDiskFile(*c.raw, c.layout);
    const std::string path = folder / "disk.imd";
    testing::WriteFileBytes(path, file);
    imagedisk::Disk disk;
    std::vector<uint8_t> bytes;
    const bool taken = imagedisk::Decode(file, disk, bytes);
    ASSERT_EQ(taken, c.taken);
    if (!taken) continue;  // the reader has libdsk read it, whatever it makes of it
    EXPECT_EQ(testing::DifferenceFromLibdsk(path, "imd", disk.sectors, disk.held, bytes), "");
    if (c.same_as_raw) {
      EXPECT_EQ(disk.held, c.raw->size() / kSector);
      EXPECT_TRUE(std::equal(c.raw->begin(), c.raw->end(), bytes.begin()));
    }
  }
}

// The images libdsk itself writes, as people make them.
TEST(ImageDiskImage, ReadsLibdsksOwnImagesAsTheirRawDisks) {
  if (!testing::HaveImageTools()) GTEST_SKIP() << "the mtools are missing";
  if (!testing::HaveDsktrans()) GTEST_SKIP() << "dsktrans is missing";
  TempFolder folder;
  for (const char* format : {"-f 1440", "-f 720"}) {
    SCOPED_TRACE(format);
    std::vector<uint8_t> raw;
    const std::string path = testing::DsktransImage(folder, format, "imd", raw);
    ASSERT_FALSE(path.empty());
    imagedisk::Disk disk;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(imagedisk::Decode(testing::FileBytes(path), disk, bytes));
    EXPECT_EQ(disk.sectors, raw.size() / kSector);
    EXPECT_EQ(disk.held, disk.sectors);
    EXPECT_EQ(bytes, raw);
    EXPECT_EQ(testing::DifferenceFromLibdsk(path, "imd", disk.sectors, disk.held, bytes), "");
  }
}

}  // namespace
}  // namespace zeb
