// What the FAT reader reports of each way a tree can be damaged, word for
// word: the message is what the catalogue keeps as a disk's damage and what
// a batch line shows. Each case is a tiny disk built here, byte by byte, so
// that one fault alone is on it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/drives/fat/block_device.h"
#include "platform/drives/fat/fat_drive.h"

namespace zeb {
namespace {

// Each case builds its disk as an image in memory with chained TinyDisk calls, which write the
// boot sector, FAT entries and directory entries. SpottedDevice serves that image to a FatDrive
// and fails reads over one chosen sector. The test lists the root, compares the drive's problem
// message word for word, then tries the paths that must fail. An image is passed on only once
// complete, as the device gets its own copy of the bytes.
constexpr uint32_t kSectorBytes = 512;
constexpr uint32_t kRootEntries = 16;  // one sector
// Fat cuts this to FFFh on FAT12, so Chain can end a chain without knowing the type.
constexpr uint32_t kEnd = 0xFFFF;      // an end mark on either FAT type
// Larger than any sector of these disks, so the range test in SpottedDevice never matches it and
// every read goes through to memory.
constexpr uint64_t kNoSector = UINT64_MAX;

// Low byte first, as FAT stores its numbers: 512 becomes 00 02. Bits above the sixteenth are
// dropped, so a 32-bit size takes two calls.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t value) {
  b[at] = static_cast<uint8_t>(value);
  b[at + 1] = static_cast<uint8_t>(value >> 8);
}

// One reserved sector, one FAT, a root of one sector, then the clusters;
// FAT12 below 4085 clusters, FAT16 from there.
class TinyDisk {
 public:
  explicit TinyDisk(uint32_t clusters = 20, uint32_t sectors_per_cluster = 1)
      : clusters_(clusters), sectors_per_cluster_(sectors_per_cluster), fat12_(clusters < 4085) {
    // The two extra entries are the reserved 0 and 1, since clusters are numbered from 2. A FAT12
    // entry takes a byte and a half, rounded up here: 20 clusters need 33 bytes, one sector, while
    // 4100 clusters on FAT16 need 8204 bytes, 17 sectors.
    const uint32_t fat_bytes = fat12_ ? (3 * (clusters + 2) + 1) / 2 : 2 * (clusters + 2);
    sectors_per_fat_ = (fat_bytes + kSectorBytes - 1) / kSectorBytes;
    // DataSector counts from the FAT's length, so sectors_per_fat_ must be set before this. The
    // default disk has 3 sectors ahead of its data and 23 in all.
    const uint32_t total = DataSector() + clusters * sectors_per_cluster;
    bytes.assign(size_t{total} * kSectorBytes, 0);
    // The geometry goes where a FAT boot sector keeps it, and the rest of that sector stays zero.
    // The total must fit in 16 bits: the largest disk here, 33 clusters of 128 sectors, has 4227.
    Put16(bytes, 11, kSectorBytes);
    bytes[13] = static_cast<uint8_t>(sectors_per_cluster);
    Put16(bytes, 14, 1);
    bytes[16] = 1;
    Put16(bytes, 17, kRootEntries);
    Put16(bytes, 19, total);
    bytes[21] = 0xF8;
    Put16(bytes, 22, sectors_per_fat_);
    // Entries 0 and 1 stand for no cluster. The low byte of entry 0 repeats the media byte F8h set
    // above.
    Fat(0, 0xFFF8).Fat(1, kEnd);
  }
  /// Sets FAT entry n (cut to 12 bits on FAT12).
  TinyDisk& Fat(uint32_t n, uint32_t value) {
    const size_t fat = kSectorBytes;
    if (!fat12_) {
      Put16(bytes, fat + size_t{n} * 2, value);
      return *this;
    }
    // Two FAT12 entries share three bytes, so the neighbour's half of the middle byte must be
    // kept. Entry 2 starts at byte 515 and owns the low half of byte 516; entry 3 starts at 516
    // and owns its high half. Setting entry 2 to 500 (1F4h) writes F4h at 515 and 1 into the low
    // half of 516.
    const size_t at = fat + n + n / 2;
    const uint32_t pair = bytes[at] | (bytes[at + 1] << 8);
    value &= 0xFFF;
    Put16(bytes, at, n & 1 ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | value);
    return *this;
  }
  /// Links the clusters in this order and ends the chain after the last.
  TinyDisk& Chain(const std::vector<uint32_t>& clusters) {
    // Chain({2, 3}) sets entry 2 to 3 and entry 3 to the end mark. Earlier values are overwritten,
    // so a case that wants a broken link sets it with Fat instead.
    for (size_t i = 0; i < clusters.size(); ++i)
      Fat(clusters[i], i + 1 < clusters.size() ? clusters[i + 1] : kEnd);
    return *this;
  }
  /// Adds an entry to the root (directory 0) or to the one-cluster directory
  /// at that cluster; name11 as it stands on the disk ("A       TXT").
  TinyDisk& Entry(uint32_t directory, const std::string& name11, uint8_t attributes, uint32_t start,
                  uint32_t size) {
    // Takes the first slot whose first byte is zero, so entries stand in the order they are added.
    // The search has no other stop: the directory must still have a free slot. A name of blanks is
    // not zero and holds its slot like any other.
    size_t at = directory == 0 ? size_t{RootSector()} * kSectorBytes : ClusterOffset(directory);
    while (bytes[at] != 0) at += 32;
    // The name must be exactly 11 characters, as it fills bytes 0 to 10 and the attributes follow
    // at 11.
    std::copy(name11.begin(), name11.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    bytes[at + 11] = attributes;
    // Only the low 16 bits of the start are written, enough for FAT12 and FAT16. Nothing checks
    // the cluster, so a case can point an entry out of range.
    Put16(bytes, at + 26, start);
    Put16(bytes, at + 28, size & 0xFFFF);
    Put16(bytes, at + 30, size >> 16);
    return *this;
  }
  // Writes the entry alone; the clusters it needs are linked separately with Chain or Fat, and
  // left free otherwise.
  TinyDisk& File(uint32_t directory, const std::string& name11, uint32_t start, uint32_t size) {
    return Entry(directory, name11, 0x20, start, size);
  }
  // The size of a directory stays 0, so its length comes from its chain alone. No "." or ".."
  // entries are added to its cluster.
  TinyDisk& Dir(uint32_t directory, const std::string& name11, uint32_t start) {
    return Entry(directory, name11, 0x10, start, 0);
  }
  /// A read of this sector fails, as on a diskette with a bad spot.
  TinyDisk& Unreadable(uint64_t sector) {
    // The bytes stay in the image; SpottedDevice makes the read fail. There is one such sector, so
    // a second call replaces the first.
    unreadable = sector;
    return *this;
  }
  uint32_t RootSector() const { return 1 + sectors_per_fat_; }
  uint64_t ClusterSector(uint32_t cluster) const {
    // The cluster must be at least 2. On the default disk cluster 2 is sector 3, right after the
    // boot sector, the FAT and the root.
    return DataSector() + uint64_t{cluster - 2} * sectors_per_cluster_;
  }

  std::vector<uint8_t> bytes;
  uint64_t unreadable = kNoSector;

 private:
  // The root's 16 entries of 32 bytes fill exactly one sector, hence the 1; a change to
  // kRootEntries must change this too.
  uint32_t DataSector() const { return RootSector() + 1; }
  size_t ClusterOffset(uint32_t cluster) const { return ClusterSector(cluster) * kSectorBytes; }
  uint32_t clusters_, sectors_per_cluster_;
  bool fat12_;
  uint32_t sectors_per_fat_ = 0;
};

// Bytes in memory whose one bad sector fails every read that covers it.
class SpottedDevice : public BlockDevice {
 public:
  SpottedDevice(std::vector<uint8_t> bytes, uint64_t bad) : memory_(std::move(bytes)), bad_(bad) {}
  bool Start(uint64_t& sector_count) override { return memory_.Start(sector_count); }
  bool ReadSectors(uint64_t first, uint32_t count, uint8_t* buffer) override {
    // Subtracting after the first test avoids a sum that could overflow. With sector 3 bad, a read
    // of 4 sectors from 2 fails, as 3 - 2 is below 4; a read of 1 sector from 2 succeeds.
    if (bad_ >= first && bad_ - first < count) return false;
    return memory_.ReadSectors(first, count, buffer);
  }

 private:
  MemoryBlockDevice memory_;
  uint64_t bad_;
};

// The clusters first .. last, for a long chain.
std::vector<uint32_t> Range(uint32_t first, uint32_t last) {
  // Both ends are included: Range(2, 33) gives 32 clusters, which at 128 sectors each make 2 MiB,
  // or 65,536 directory entries. Range(2, 34) is one cluster more, the case reported as too long.
  std::vector<uint32_t> clusters;
  for (uint32_t n = first; n <= last; ++n) clusters.push_back(n);
  return clusters;
}

// The disk is a function, so each image is built only when its case runs.
struct FaultCase {
  const char* what;
  std::function<TinyDisk()> disk;
  const char* problem;              ///< the whole message; "" for a whole disk
  std::vector<std::string> broken;  ///< paths that no longer read (files) or list (directories)
};

TEST(FatDamageMessages, EachFaultIsToldInItsOwnWords) {
  // Names are padded to 8 + 3 characters as on the disk, while the messages show them as \A.TXT.
  const std::string a = "A       TXT", b = "B       TXT", c = "C       TXT", sub = "SUB        ";
  // On the default disk, clusters 2 to 21 exist and hold 512 bytes each, so 22 is the first out of
  // range. A file's size decides which links it needs: 1024 bytes take two clusters, so a bad link
  // from the first breaks the file, but with 512 bytes the same link lies after its end.
  const std::vector<FaultCase> cases = {
      {"a whole disk",
       [&] {
         return TinyDisk().File(0, a, 2, 1024).Chain({2, 3});
       },
       "",
       {}},
      {"a file in the last cluster", [&] { return TinyDisk().File(0, a, 21, 512).Chain({21}); }, "", {}},
      // A file's chain, up to its last needed cluster.
      {"a start past the last cluster",
       [&] { return TinyDisk().File(0, a, 22, 512); },
       "\\A.TXT: cluster 22 is out of range",
       {"A.TXT"}},
      {"a chain out of range",
       [&] { return TinyDisk().File(0, a, 2, 1024).Fat(2, 500); },
       "\\A.TXT: cluster 500 is out of range",
       {"A.TXT"}},
      {"a free cluster in a chain",
       [&] { return TinyDisk().File(0, a, 2, 1024).Fat(2, 0); },
       "\\A.TXT: cluster 0 is out of range",
       {"A.TXT"}},
      {"a chain that loops",
       [&] { return TinyDisk().File(0, a, 2, 1536).Fat(2, 3).Fat(3, 2); },
       "\\A.TXT: its cluster chain loops",
       {"A.TXT"}},
      {"two chains that cross",
       [&] {
         // A needs both 2 and 3, and B starts at 3. The message names B, the later entry, yet
         // neither file may be read.
         return TinyDisk().File(0, a, 2, 1024).Chain({2, 3}).File(0, b, 3, 512);
       },
       "\\B.TXT: its cluster chain crosses another at cluster 3",
       {"A.TXT", "B.TXT"}},
      {"a chain shorter than its file",
       [&] { return TinyDisk().File(0, a, 2, 1024).Chain({2}); },
       "\\A.TXT: its cluster chain ends before the file does",
       {"A.TXT"}},
      {"a chain into a bad cluster",
       [&] { return TinyDisk().File(0, a, 2, 1024).Fat(2, 0xFF7); },
       "\\A.TXT: its cluster chain runs into a bad cluster",
       {"A.TXT"}},
      {"a chain into a bad cluster on FAT16",
       [&] { return TinyDisk(4100).File(0, a, 2, 1024).Fat(2, 0xFFF7); },
       "\\A.TXT: its cluster chain runs into a bad cluster",
       {"A.TXT"}},
      {"FF7h an ordinary cluster on FAT16",
       [&] {
         // With 4100 clusters the last is 4101, so FF7h (4087) is a real cluster here, though on
         // FAT12 it marks a bad one.
         return TinyDisk(4100).File(0, a, 2, 1024).Chain({2, 0xFF7});
       },
       "",
       {}},
      {"a fault in a subdirectory",
       [&] { return TinyDisk().Dir(0, sub, 2).Chain({2}).File(2, c, 3, 1024).Fat(3, 3); },
       "\\SUB\\C.TXT: its cluster chain loops",
       {"SUB\\C.TXT"}},
      // A directory's chain and its entries.
      {"a directory of the most clusters",
       [&] { return TinyDisk(33, 128).Dir(0, sub, 2).Chain(Range(2, 33)); },
       "",
       {}},
      {"a directory too long",
       [&] { return TinyDisk(33, 128).Dir(0, sub, 2).Chain(Range(2, 34)); },
       "\\SUB: the directory is too long",
       {"SUB"}},
      {"a directory at cluster 0",
       [&] { return TinyDisk().Dir(0, sub, 0); },
       "\\SUB: the directory starts at cluster 0, which is not its own",
       {"SUB"}},
      {"a directory at its own parent's cluster",
       [&] { return TinyDisk().Dir(0, sub, 2).Chain({2}).Dir(2, "INNER      ", 2); },
       "\\SUB\\INNER: the directory starts at cluster 2, which is not its own",
       {"SUB\\INNER"}},
      {"a directory whose chain loops",
       [&] { return TinyDisk().Dir(0, sub, 2).Fat(2, 2); },
       "\\SUB: its cluster chain loops",
       {"SUB"}},
      {"an unreadable directory",
       [&] {
         // The disk needs a name here because the failing sector is worked out from its own
         // geometry.
         TinyDisk d;
         d.Dir(0, sub, 2).Chain({2});
         return d.Unreadable(d.ClusterSector(2));
       },
       "\\SUB: cannot read the directory",
       {"SUB"}},
      {"an unreadable root",
       [&] {
         TinyDisk d;
         return d.Unreadable(d.RootSector());
       },
       "cannot read the root directory",
       {""}},
      {"an unreadable FAT", [&] { return TinyDisk().Unreadable(1); }, "cannot read the FAT", {""}},
      {"an entry without a name in the root",
       [&] { return TinyDisk().File(0, std::string(11, ' '), 0, 0); },
       "the root directory: an entry without a name",
       {}},
      {"an entry without a name in a subdirectory",
       [&] { return TinyDisk().Dir(0, sub, 2).Chain({2}).File(2, std::string(11, ' '), 0, 0); },
       "\\SUB: an entry without a name",
       {}},
      {"a second entry of a name in the root",
       [&] { return TinyDisk().File(0, a, 0, 0).File(0, a, 0, 0); },
       "\\A.TXT: a second entry of that name",
       {}},
      {"a second entry of a name in a subdirectory",
       [&] { return TinyDisk().Dir(0, sub, 2).Chain({2}).File(2, a, 0, 0).File(2, a, 0, 0); },
       "\\SUB\\A.TXT: a second entry of that name",
       {}},
      // What follows a file's last needed cluster: the file still reads.
      {"a chain longer than its file",
       [&] {
         // One cluster holds all 512 bytes, so the link to 3 is surplus: a message, but no broken
         // path.
         return TinyDisk().File(0, a, 2, 512).Chain({2, 3});
       },
       "\\A.TXT: its cluster chain is longer than the file",
       {}},
      {"a bad cluster after the end",
       [&] { return TinyDisk().File(0, a, 2, 512).Fat(2, 0xFF7); },
       "\\A.TXT: its cluster chain runs into a bad cluster at cluster 4087 after the file's end",
       {}},
      {"a bad cluster after the end on FAT16",
       [&] { return TinyDisk(4100).File(0, a, 2, 512).Fat(2, 0xFFF7); },
       "\\A.TXT: its cluster chain runs into a bad cluster at cluster 65527 after the file's end",
       {}},
      {"out of range after the end",
       [&] { return TinyDisk().File(0, a, 2, 512).Fat(2, 500); },
       "\\A.TXT: cluster 500 is out of range after the file's end",
       {}},
      {"a free cluster after the end",
       [&] { return TinyDisk().File(0, a, 2, 512).Fat(2, 0); },
       "\\A.TXT: cluster 0 is out of range after the file's end",
       {}},
      {"a loop after the end",
       [&] { return TinyDisk().File(0, a, 2, 512).Fat(2, 3).Fat(3, 2); },
       "\\A.TXT: its cluster chain loops at cluster 2 after the file's end",
       {}},
      {"into another chain after the end",
       [&] { return TinyDisk().File(0, a, 2, 512).Fat(2, 3).File(0, b, 3, 512).Chain({3}); },
       "\\A.TXT: its cluster chain runs into another's at cluster 3 after the file's end",
       {}},
      {"damage in the tree told before a tail's",
       [&] {
         // A comes first in the root and its chain runs on past its end, but the crossing of B and
         // C at cluster 6 must be the message kept.
         return TinyDisk()
             .File(0, a, 2, 512)
             .Chain({2, 3})
             .File(0, b, 5, 1024)
             .Chain({5, 6})
             .File(0, c, 6, 512);
       },
       "\\C.TXT: its cluster chain crosses another at cluster 6",
       {"B.TXT", "C.TXT"}},
  };
  for (const FaultCase& fault : cases) {
    SCOPED_TRACE(fault.what);
    const TinyDisk disk = fault.disk();
    FatDrive drive(std::make_unique<SpottedDevice>(disk.bytes, disk.unreadable));
    std::vector<DirEntry> entries;
    // The root listing alone must bring out the message, even for a fault deep in a subdirectory,
    // as Problem is read before any other path is tried. The listing's own result is not checked,
    // since it may fail by design.
    drive.ListDirectory("", entries);
    EXPECT_EQ(drive.Problem(), fault.problem);
    for (const std::string& path : fault.broken) {
      std::string contents;
      // The kind of path is told by its name: one with .TXT is read as a file, and the rest, with
      // "" for the root, are listed. Paths in a new case must keep to this.
      const bool works = path.empty() || path.find(".TXT") == std::string::npos
                             ? drive.ListDirectory(path, entries)
                             : drive.ReadFile(path, contents);
      EXPECT_FALSE(works) << "\\" << path << " should fail";
    }
  }
}

}  // namespace
}  // namespace zeb
