// The image reader's own CopyQM decoder against libdsk: for every image it
// takes on, exactly the sectors libdsk reads (their bytes, which of them
// can be read, how many); everything else it declines, and libdsk reads
// it as before.

#include "platform/drives/fat/image_reader/copyqm_image.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>

#include "support/disk_images.h"
#include "support/libdsk_reference.h"

namespace zeb {
namespace {

using testing::TempFolder;

constexpr size_t kSector = 512;

// CopyQM's own CRC, a step a byte, as its format describes it: the
// reference for the decoder's eight bytes at once.
uint32_t SlowCrc(const std::vector<uint8_t>& data) {
  uint32_t table[256];
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  uint32_t crc = 0;
  for (uint8_t byte : data) crc = table[(byte ^ crc) & 0x3F] ^ (crc >> 8);
  return crc;
}

TEST(CopyQmImage, TheCrcIsCopyQmsByteByByteCrc) {
  std::mt19937 random(7);
  for (size_t size : {0u, 1u, 7u, 8u, 9u, 64u, 1000u, 4099u}) {
    std::vector<uint8_t> data(size);
    for (uint8_t& byte : data) byte = static_cast<uint8_t>(random());
    EXPECT_EQ(copyqm::DataCrc(data), SlowCrc(data)) << size << " bytes";
    // And in two pieces, the second going on from the first's.
    const std::span<const uint8_t> whole(data);
    const size_t cut = size / 3;
    EXPECT_EQ(copyqm::DataCrc(whole.subspan(cut), copyqm::DataCrc(whole.first(cut))), SlowCrc(data))
        << size << " bytes cut at " << cut;
  }
}

// How a test image is written: the header's geometry and fields, and how
// its data is coded and damaged.
struct Layout {
  uint32_t heads = 2, sectors_per_track = 18, cylinders = 80;
  uint32_t sector_bytes = 512;
  uint8_t density = 1;  // 0 double, 1 high, 2 extra
  uint8_t first_sector_less1 = 0;
  std::string comment;
  enum class Crc { kRight, kNone, kWrong } crc = Crc::kRight;
  bool empty_blocks = false;  // an empty block every 7,000 bytes
  size_t cut_to = SIZE_MAX;   // the file cut to this many bytes
  size_t cut_off = 0;         // or this many bytes cut off its end
  size_t header_damage = 0;   // a header byte changed after its checksum is set
  size_t comment_claims = 0;  // a comment length past the file's end
};

void Put16(std::vector<uint8_t>& at, size_t where, uint32_t value) {
  at[where] = static_cast<uint8_t>(value);
  at[where + 1] = static_cast<uint8_t>(value >> 8);
}

// The data in blocks: runs of five or more equal bytes as one repeated
// byte (across sectors and tracks), the rest as literal blocks.
void AppendBlocks(const std::vector<uint8_t>& data, bool empty_blocks, std::vector<uint8_t>& out) {
  const auto block = [&](int16_t length) {
    out.push_back(static_cast<uint8_t>(length));
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(length) >> 8));
  };
  size_t at = 0, literal = 0, next_empty = 7000;
  const auto flush = [&](size_t end) {
    while (literal < end) {
      const size_t count = std::min<size_t>(end - literal, 32767);
      block(static_cast<int16_t>(count));
      out.insert(out.end(), data.begin() + static_cast<long>(literal),
                 data.begin() + static_cast<long>(literal + count));
      literal += count;
    }
  };
  while (at < data.size()) {
    if (empty_blocks && at >= next_empty) {
      flush(at);
      block(0);
      next_empty += 7000;
    }
    size_t run = 1;
    while (at + run < data.size() && data[at + run] == data[at] && run < 32768) ++run;
    if (run >= 5) {
      flush(at);
      block(static_cast<int16_t>(-static_cast<int32_t>(run)));
      out.push_back(data[at]);
      at += run;
      literal = at;
    } else {
      at += run;
    }
  }
  flush(at);
}

// A CopyQM file of the raw image's first cylinders (zeros past its end).
std::vector<uint8_t> CopyQmFile(const std::vector<uint8_t>& raw, const Layout& layout) {
  std::vector<uint8_t> data(size_t{layout.cylinders} * layout.heads * layout.sectors_per_track *
                            layout.sector_bytes);
  std::copy_n(raw.begin(), std::min(raw.size(), data.size()), data.begin());
  std::vector<uint8_t> file(copyqm::kHeaderBytes, 0);
  file[0] = 'C', file[1] = 'Q', file[2] = 0x14;
  Put16(file, 0x03, layout.sector_bytes);
  std::copy_n(raw.begin() + 0x0D, 0x15 - 0x05, file.begin() + 0x05);  // the boot sector's BPB
  Put16(file, 0x10, layout.sectors_per_track);
  Put16(file, 0x12, layout.heads);
  std::memcpy(&file[0x1C], "ZEB test disk", 13);
  file[0x59] = layout.density;
  file[0x5A] = file[0x5B] = static_cast<uint8_t>(layout.cylinders);
  uint32_t crc = layout.crc == Layout::Crc::kNone ? 0 : SlowCrc(data);
  if (layout.crc == Layout::Crc::kWrong) crc ^= 0x10;
  for (int k = 0; k < 4; ++k) file[0x5C + k] = static_cast<uint8_t>(crc >> (8 * k));
  Put16(file, 0x6F, layout.comment_claims ? layout.comment_claims : layout.comment.size());
  file[0x71] = layout.first_sector_less1;
  file[0x74] = 1;
  file[0x76] = 4;
  uint8_t sum = 0;
  for (size_t k = 0; k + 1 < copyqm::kHeaderBytes; ++k) sum = static_cast<uint8_t>(sum + file[k]);
  file[copyqm::kHeaderBytes - 1] = static_cast<uint8_t>(-sum);
  if (layout.header_damage) file[layout.header_damage] ^= 0x01;
  file.insert(file.end(), layout.comment.begin(), layout.comment.end());
  if (!layout.comment_claims) AppendBlocks(data, layout.empty_blocks, file);
  if (file.size() > layout.cut_to) file.resize(layout.cut_to);
  file.resize(file.size() - std::min(file.size(), layout.cut_off));
  return file;
}

TEST(CopyQmImage, TakesOnWhatLibdskReadsAsDosAndReadsTheSameSectors) {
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
      {"720 KB, double density", &dd, with([](Layout& l) { l.sectors_per_track = 9, l.density = 0; }), true,
       true},
      {"360 KB", &small, with([](Layout& l) { l.sectors_per_track = 9, l.cylinders = 40, l.density = 0; }),
       true, true},
      {"160 KB, one side", &single,
       with([](Layout& l) { l.heads = 1, l.sectors_per_track = 8, l.cylinders = 40, l.density = 0; }), true,
       true},
      {"2.88 MB at high density", &ed, with([](Layout& l) { l.sectors_per_track = 36; }), true, true},
      {"a comment", &hd, with([](Layout& l) { l.comment = std::string("Tax returns 1993\r\n\x8e\x99", 20); }),
       true, true},
      {"no CRC (old images)", &hd, with([](Layout& l) { l.crc = Layout::Crc::kNone; }), true, true},
      // Each read as one byte (0xF6) by libdsk: the data moves on, so no CRC.
      {"empty blocks", &hd, with([](Layout& l) { l.empty_blocks = true, l.crc = Layout::Crc::kNone; }), true,
       false},
      {"short: 60 of 80 cylinders", &hd, with([](Layout& l) { l.cylinders = 60; }), true, false},
      {"82 cylinders, 80 in the boot sector", &hd, with([](Layout& l) { l.cylinders = 82; }), true, true},
      // Declined: libdsk refuses them or reads them by other rules.
      {"a wrong CRC", &hd, with([](Layout& l) { l.crc = Layout::Crc::kWrong; }), false, false},
      {"cut short in its data", &hd, with([](Layout& l) { l.cut_off = 1; }), false, false},
      {"cut short in its middle", &hd, with([](Layout& l) { l.cut_off = 20000; }), false, false},
      {"cut short in its header", &hd, with([](Layout& l) { l.cut_to = 100; }), false, false},
      {"a damaged header", &hd, with([](Layout& l) { l.header_damage = 0x12; }), false, false},
      {"a comment past the end", &hd, with([](Layout& l) { l.comment_claims = 60000; }), false, false},
      {"extra density", &ed, with([](Layout& l) { l.sectors_per_track = 36, l.density = 2; }), false, false},
      {"sectors numbered from 2", &hd, with([](Layout& l) { l.first_sector_less1 = 1; }), false, false},
      {"1024-byte sectors", &hd, with([](Layout& l) { l.sector_bytes = 1024, l.sectors_per_track = 9; }),
       false, false},
      {"no DOS boot sector", &cpm, {}, false, false},
      {"a boot sector's geometry other than the header's", &odd_bpb, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> file = CopyQmFile(*c.raw, c.layout);
    const std::string path = folder / "disk.cqm";
    testing::WriteFileBytes(path, file);
    copyqm::Disk disk;
    std::vector<uint8_t> bytes;
    const bool taken = copyqm::Decode(file, disk, bytes);
    ASSERT_EQ(taken, c.taken);
    if (!taken) continue;  // the reader has libdsk read it, whatever it makes of it
    EXPECT_EQ(testing::DifferenceFromLibdsk(path, "copyqm", disk.sectors, disk.held, bytes), "");
    if (c.same_as_raw) {
      EXPECT_EQ(disk.held, c.raw->size() / kSector);
      EXPECT_TRUE(std::equal(c.raw->begin(), c.raw->end(), bytes.begin()));
    }
  }
}

// The images libdsk itself writes, as people make them.
TEST(CopyQmImage, ReadsLibdsksOwnImagesAsTheirRawDisks) {
  if (!testing::HaveImageTools()) GTEST_SKIP() << "the mtools are missing";
  if (!testing::HaveDsktrans()) GTEST_SKIP() << "dsktrans is missing";
  TempFolder folder;
  for (const char* format : {"-f 1440", "-f 720"}) {
    SCOPED_TRACE(format);
    std::vector<uint8_t> raw;
    const std::string path = testing::DsktransImage(folder, format, "copyqm", raw);
    ASSERT_FALSE(path.empty());
    copyqm::Disk disk;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(copyqm::Decode(testing::FileBytes(path), disk, bytes));
    EXPECT_EQ(disk.sectors, raw.size() / kSector);
    EXPECT_EQ(disk.held, disk.sectors);
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), bytes.begin()));
    const testing::LibdskSectors libdsk = testing::ReadWithLibdsk(path, "copyqm");
    EXPECT_EQ(libdsk.bytes, raw);
  }
}

}  // namespace
}  // namespace zeb
