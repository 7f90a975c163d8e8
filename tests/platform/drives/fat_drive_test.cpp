// The FAT reader on real images made with mkfs.fat and the mtools, checked
// against what the mtools themselves report of the same images.

#include "platform/drives/fat/fat_drive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "platform/drives/dos_services.h"
#include "platform/drives/fat/block_device.h"
#include "support/disk_images.h"

namespace zeb {
namespace {

using testing::FileBytes;
using testing::FileChecksum;
using testing::HaveImageTools;
using testing::Quoted;
using testing::Shell;
using testing::TempFolder;

// Fills a string from a xorshift generator, so the same size and seed give the same bytes on any
// run, and contents can be compared after a trip through an image. The start value must not be 0,
// because xorshift would then yield zeros for good; adding the small seeds used here keeps it far
// from that.
std::string Pattern(size_t size, int seed) {
  std::string text(size, '\0');
  uint32_t state = 2463534242u + static_cast<uint32_t>(seed);
  for (char& c : text) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Only the low byte of the 32-bit state is kept, so the contents take in zero bytes, control
    // bytes and bytes above 7Fh as well as text.
    c = static_cast<char>(state);
  }
  return text;
}

std::string Slashed(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// Builds an image with the mtools: each step one command, run in one shell.
class ImageMaker {
 public:
  // Only names the image; nothing is created until Make runs the script. The folder is kept by
  // reference and must outlive the maker.
  ImageMaker(TempFolder& folder, const std::string& name) : folder_(folder), image_(folder / name) {}
  const std::string& Image() const { return image_; }
  ImageMaker& Command(const std::string& command) {
    // Commands are joined in call order, so a directory must be asked for before the files in it.
    // Standard output is dropped so that a long script does not fill the failure message.
    script_ += command + " >/dev/null; ";
    return *this;
  }
  /// Makes the blank image: the command, the image's name, then what follows it.
  ImageMaker& Format(const std::string& command, const std::string& after_image) {
    // The old image is removed first because mkfs.fat -C will not create a file that already
    // exists. What follows the image differs by tool: a size in KB for mkfs.fat, the drive "::"
    // for mformat, whose command ends in -i.
    return Command("rm -f " + Quoted(image_) + "; " + command + " " + Quoted(image_) + " " + after_image);
  }
  ImageMaker& Dir(const std::string& path) {
    return Command("mmd -i " + Quoted(image_) + " " + Target(path));
  }
  // The host copy is written at once, while the mcopy that reads it waits in the script until
  // Make. The two therefore meet only if the folder and the host file are still there when Make
  // runs.
  ImageMaker& File(const std::string& path, const std::string& contents, const std::string& attributes = "") {
    // The counter gives host0, host1 and so on, so two files of one maker do not overwrite each
    // other before the script has copied them. A second maker on the same folder starts again at
    // host0, which works once the first has run its script.
    const std::string host = folder_ / ("host" + std::to_string(files_++));
    testing::WriteFileBytes(host, {contents.begin(), contents.end()});
    Command("mcopy -i " + Quoted(image_) + " " + Quoted(host) + " " + Target(path));
    // The attributes can be set only on a file already in the image, so this command has to follow
    // the mcopy.
    if (!attributes.empty()) Attributes(path, attributes);
    // Kept under the path as the caller wrote it, with backslashes and any long name. A later mdel
    // does not take the entry out again.
    contents_[path] = contents;
    return *this;
  }
  // The attributes go into the command unquoted, so "+h +s +r" reaches mattrib as three arguments.
  ImageMaker& Attributes(const std::string& path, const std::string& attributes) {
    return Command("mattrib -i " + Quoted(image_) + " " + attributes + " " + Target(path));
  }
  // Runs the whole script in one shell, where set -e stops at the first command that fails. The
  // script is not cleared, so a second call would repeat the steps from the start; changing an
  // existing image takes a new maker. Failure is recorded without ending the test, hence the
  // result for callers to assert on.
  bool Make() {
    bool ok = false;
    const std::string out = Shell("set -e; " + script_, &ok);
    EXPECT_TRUE(ok) << script_ << "\n" << out;
    return ok;
  }
  /// Contents of every file copied in, by DOS path.
  const std::map<std::string, std::string>& Contents() const { return contents_; }

 private:
  // The mtools call the image given with -i "::" and take forward slashes, so "DIR\SUB" becomes
  // "::/DIR/SUB". Quoting keeps names with blanks in one argument.
  static std::string Target(const std::string& path) { return Quoted("::/" + Slashed(path)); }
  TempFolder& folder_;
  std::string image_;
  std::string script_;
  int files_ = 0;
  std::map<std::string, std::string> contents_;
};

// The drive owns the device, and the device is given the path of the image file, so a test can
// change that file behind an open drive.
std::unique_ptr<FatDrive> OpenImage(const std::string& image) {
  return std::make_unique<FatDrive>(std::make_unique<FileBlockDevice>(image));
}

// The root is the empty string and paths carry no leading backslash: Join("", "SUB") is "SUB", and
// Join("SUB", "INNER") is "SUB\INNER".
std::string Join(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : dir + "\\" + name;
}

// Every entry below the root, depth first, each directory entered where it
// stands in its parent: the order in which mattrib -/ shows them.
void WalkTree(Drive& drive, const std::string& dir, std::vector<std::pair<std::string, DirEntry>>& out) {
  std::vector<DirEntry> entries;
  // A fatal assertion leaves only this call. The callers further up go on with their next entry,
  // and the test sees a tree that lacks this directory's contents.
  ASSERT_TRUE(drive.ListDirectory(dir, entries)) << dir;
  for (const DirEntry& e : entries) {
    // Following "." or ".." would lead back into directories already being walked, without end.
    // The volume label is an entry of the root but no file.
    if (e.name == "." || e.name == ".." || (e.attributes & kAttrVolumeLabel)) continue;
    // The directory itself goes in before its contents, which gives the order the mattrib
    // comparison depends on.
    out.emplace_back(Join(dir, e.name), e);
    if (e.attributes & kAttrDirectory) WalkTree(drive, Join(dir, e.name), out);
  }
}

// Free bytes as the drive reports them through function 36h's figures.
uint64_t FreeBytes(const DiskFreeSpace& s) {
  // Widening the first factor makes the whole product 64 bits wide. With 2847 free clusters of one
  // 512-byte sector it gives 1457664.
  return uint64_t{s.free_clusters} * s.sectors_per_cluster * s.bytes_per_sector;
}
uint64_t TotalBytes(const DiskFreeSpace& s) {
  return uint64_t{s.total_clusters} * s.sectors_per_cluster * s.bytes_per_sector;
}

// ---------------------------------------------------------------------------
// A labelled 1.44 MB diskette with a tree nine levels deep, hidden, system
// and read-only files, a 30h and a 12h directory, a long name and a deleted
// file, made once for the suite.

class LabelledDiskette : public ::testing::Test {
 protected:
  // Runs once before the suite's tests. Without the tools the pointers stay null and SetUp skips
  // the tests one by one, so nothing here may be used before that check.
  static void SetUpTestSuite() {
    if (!HaveImageTools()) return;
    folder_ = new TempFolder;
    maker_ = new ImageMaker(*folder_, "labelled.img");
    ImageMaker& m = *maker_;
    m.Format("mkfs.fat -C -n 'ZEB TEST' -f 2", "1440");
    // The order of these calls is the order of the entries in the root, and the listings expected
    // further down spell it out. The sizes sit on the edges of a 512-byte cluster: 0 and 1 byte,
    // exactly 512, and 513, which needs a second cluster.
    m.File("EMPTY.TXT", "")
        .File("ONE.TXT", "1")
        .File("SECTOR.BIN", Pattern(512, 1))
        .File("SECTOR1.BIN", Pattern(513, 2))
        .File("HIDDEN.TXT", "hidden", "+h")
        .File("SYSTEM.SYS", Pattern(2000, 3), "+s")
        .File("READONLY.TXT", "read only", "+r")
        .File("IO.SYS", Pattern(700, 4), "+h +s +r")
        // 352 clusters from cluster 2 on: its FAT12 entries pass entry 341,
        // whose 12 bits straddle the FAT's first and second sector.
        .File("BIG.BIN", Pattern(180000, 5))
        .Dir("ARCHDIR")
        .Attributes("ARCHDIR", "+a")
        .File("ARCHDIR\\INSIDE.TXT", "in a 30h directory")
        .Dir("HIDDIR")
        .Attributes("HIDDIR", "+h")
        .File("HIDDIR\\SECRET.TXT", "in a 12h directory")
        .File("Long file name.txt", "long")
        .File("GONE.TXT", "deleted")
        .Command("mdel -i " + Quoted(m.Image()) + " ::/GONE.TXT");
    std::string dir;
    // The path grows by one name a round, LEVEL1, then LEVEL1\LEVEL2, so a parent is made before
    // its child. The files grow from 300 to 2700 bytes, that is from one cluster to six.
    for (int level = 1; level <= 9; ++level) {
      dir = Join(dir, "LEVEL" + std::to_string(level));
      m.Dir(dir).File(Join(dir, "FILE" + std::to_string(level) + ".TXT"), Pattern(level * 300, level));
    }
    // Copied in after the tree, so the entry stands behind LEVEL1 in the root and a walk shows it
    // only after coming back up from the ninth level.
    m.File("LAST.TXT", "after the tree");
    // The result is kept because a failure here does not stop the suite's tests; SetUp asserts on
    // it before any of them opens the image.
    made_ = m.Make();
  }
  static void TearDownTestSuite() {
    delete maker_;
    delete folder_;
    maker_ = nullptr;
    folder_ = nullptr;
  }
  void SetUp() override {
    // The skip returns from SetUp at once. It has to come first, since Image() goes through
    // maker_, which is null without the tools.
    if (!HaveImageTools()) GTEST_SKIP() << "mkfs.fat or the mtools are missing";
    ASSERT_TRUE(made_);
    // Taken before the drive is opened, so that anything written from the opening on would show in
    // TearDown.
    checksum_ = FileChecksum(Image());
    drive_ = OpenImage(Image());
  }
  void TearDown() override {
    // The drive is null after a skip or a failed SetUp, and also when a test has moved it into a
    // DosServices. Neither check below runs then, so such a test has to look at the reported
    // problems itself.
    if (drive_) {
      EXPECT_EQ(drive_->Problem(), "");
      EXPECT_EQ(FileChecksum(Image()), checksum_) << "reading changed the image";
    }
  }
  // Valid only while maker_ is set, that is with the tools present and before the suite is torn
  // down.
  static const std::string& Image() { return maker_->Image(); }

  static TempFolder* folder_;
  static ImageMaker* maker_;
  static bool made_;
  uint64_t checksum_ = 0;
  std::unique_ptr<FatDrive> drive_;
};
TempFolder* LabelledDiskette::folder_ = nullptr;
ImageMaker* LabelledDiskette::maker_ = nullptr;
bool LabelledDiskette::made_ = false;

TEST_F(LabelledDiskette, EveryDirectoryListsAsMdirListsIt) {
  std::vector<std::pair<std::string, DirEntry>> tree;
  WalkTree(*drive_, "", tree);
  // WalkTree lists what lies below the root but not the root itself, so it is put in by hand.
  std::vector<std::string> dirs = {""};
  for (const auto& [path, e] : tree)
    if (e.attributes & kAttrDirectory) dirs.push_back(path);
  ASSERT_EQ(dirs.size(), 12u);  // the root, ARCHDIR, HIDDIR and nine levels
  for (const std::string& dir : dirs) {
    const testing::MdirListing mdir = testing::Mdir(Image(), dir);
    ASSERT_TRUE(mdir.ok) << dir;
    std::vector<DirEntry> ours;
    ASSERT_TRUE(drive_->ListDirectory(dir, ours));
    std::string expected, got;
    // Both listings become text, one line an entry, so names, sizes and their order are compared
    // at one stroke. The "." and ".." entries of subdirectories take part, since only WalkTree
    // drops them.
    for (const testing::MdirEntry& e : mdir.entries)
      expected += e.name + (e.directory ? " <DIR>" : " " + std::to_string(e.size)) + "\n";
    for (const DirEntry& e : ours) {
      // The label is no entry in mdir's list. The comparison is exact once the archive bit is
      // masked off, so an entry with further bits beside the label bit, as a long-name piece has,
      // would not be dropped and would show as a difference.
      if ((e.attributes & ~kAttrArchive) == kAttrVolumeLabel) continue;
      got += e.name + ((e.attributes & kAttrDirectory) ? " <DIR>" : " " + std::to_string(e.size)) + "\n";
    }
    EXPECT_EQ(got, expected) << "directory \\" << dir;
  }
}

TEST_F(LabelledDiskette, AttributesAndTheirOrderAreThoseMattribShows) {
  std::vector<std::pair<std::string, DirEntry>> tree;
  WalkTree(*drive_, "", tree);
  const testing::MattribListing mattrib = testing::Mattrib(Image());
  std::map<std::string, std::string> long_names;  // mattrib shows a long name where there is one
  // Keyed by the short name and filled from the root alone. The lookup below uses the whole path,
  // which equals the short name only for entries in the root, where the tree's one long name
  // stands.
  for (const testing::MdirEntry& e : testing::Mdir(Image(), "").entries)
    if (!e.long_name.empty()) long_names[e.name] = e.long_name;
  std::vector<std::string> order;
  for (const auto& [path, e] : tree) {
    const std::string shown = long_names.count(path) ? long_names[path] : path;
    order.push_back(shown);
    // Checked before at(), which would throw for a name that mattrib does not show.
    ASSERT_TRUE(mattrib.attributes.count(shown)) << shown;
    // The directory bit is taken out of our side because mattrib's listing does not carry it; the
    // values with that bit are checked one by one below.
    EXPECT_EQ(e.attributes & ~kAttrDirectory, mattrib.attributes.at(shown)) << path;
  }
  EXPECT_EQ(order, mattrib.order);
  // The result is an int so that -1, for a path the walk did not meet, cannot be taken for an
  // attribute byte.
  const auto attributes_of = [&](const std::string& path) {
    for (const auto& [p, e] : tree)
      if (p == path) return int{e.attributes};
    return -1;
  };
  // The byte is a sum of bits: 30h is directory 10h plus archive 20h, 12h is directory plus hidden
  // 02h, and 27h is archive, system 04h, hidden and read-only 01h.
  EXPECT_EQ(attributes_of("ARCHDIR"), 0x30);
  EXPECT_EQ(attributes_of("HIDDIR"), 0x12);
  EXPECT_EQ(attributes_of("IO.SYS"), 0x27);
  EXPECT_EQ(attributes_of("GONE.TXT"), -1) << "a deleted entry shows";
  EXPECT_EQ(attributes_of("LONGFI~1.TXT"), 0x20);
}

TEST_F(LabelledDiskette, FreeAndTotalBytesAreThoseMdirReports) {
  DiskFreeSpace space;
  ASSERT_TRUE(drive_->FreeSpace(space));
  EXPECT_EQ(FreeBytes(space), testing::Mdir(Image(), "").free_bytes);
  // On a freshly formatted diskette every data cluster is free.
  TempFolder folder;
  ImageMaker blank(folder, "blank.img");
  ASSERT_TRUE(blank.Format("mkfs.fat -C -f 2", "1440").Make());
  // The blank image has the same format as the suite's, so its free bytes must be the total of the
  // filled one.
  EXPECT_EQ(TotalBytes(space), testing::Mdir(blank.Image(), "").free_bytes);
  // Of the 2880 sectors, 1 holds the boot sector, 18 the two FATs and 14 the root directory. The
  // other 2847, of 512 bytes each, make 1457664.
  EXPECT_EQ(TotalBytes(space), 1457664u);
}

TEST_F(LabelledDiskette, EveryFileReadsAsItWasCopiedIn) {
  for (const auto& [path, contents] : maker_->Contents()) {
    // The map still holds the file that the script deleted after copying it in.
    if (path == "GONE.TXT") continue;
    // The reader is asked by DOS name, while the map keeps the name given to mcopy.
    const std::string dos_path = path == "Long file name.txt" ? "LONGFI~1.TXT" : path;
    std::string read;
    ASSERT_TRUE(drive_->ReadFile(dos_path, read)) << dos_path;
    // Comparing inside EXPECT_TRUE keeps up to 180000 bytes of binary out of the failure message;
    // the two sizes are shown instead.
    EXPECT_TRUE(read == contents) << dos_path << ": " << read.size() << " bytes, " << contents.size()
                                  << " copied in";
  }
}

TEST_F(LabelledDiskette, TheDosServicesFindWhatTheWalkAsksFor) {
  // The services take the drive over and leave drive_ null, so TearDown checks nothing for this
  // test. The Problems() check at its end stands in for part of that.
  DosServices dos(std::move(drive_), nullptr, nullptr, {}, "");
  dos.SelectDrive(kDriveA);
  const auto found = [&](uint8_t mask) {
    // The record carries the search from FindFirst to FindNext, so the same one has to be passed
    // throughout. The names come out in directory order, each followed by a blank.
    FindRecord record;
    std::string names;
    for (bool ok = dos.FindFirst("*.*", mask, record); ok; ok = dos.FindNext(record))
      names += record.name + " ";
    return names;
  };
  // Mask 0 leaves out hidden and system files, directories and the label, but a read-only or
  // archive bit does not hide a file. With the directory bit, ARCHDIR and LEVEL1 join in. HIDDIR
  // stays out, because its hidden bit is not in the mask.
  EXPECT_EQ(found(0), "EMPTY.TXT ONE.TXT SECTOR.BIN SECTOR1.BIN READONLY.TXT BIG.BIN LONGFI~1.TXT LAST.TXT ");
  EXPECT_EQ(
      found(kAttrDirectory),
      "EMPTY.TXT ONE.TXT SECTOR.BIN SECTOR1.BIN READONLY.TXT BIG.BIN ARCHDIR LONGFI~1.TXT LEVEL1 LAST.TXT ");
  std::string label;
  ASSERT_TRUE(dos.VolumeLabel(1, label));
  // The label comes back as the 11 bytes of its entry, padded with blanks: eight characters and
  // three blanks here.
  EXPECT_EQ(label, "ZEB TEST   ");
  // Eight levels of "LEVELn" fit in 63 bytes; so does the ninth (62).
  std::string path;
  // Nine times the 7 characters of "\LEVELn" make 63, or 62 without the leading backslash.
  for (int level = 1; level <= 9; ++level) path += "\\LEVEL" + std::to_string(level);
  ASSERT_TRUE(dos.ChangeDirectory(path));
  EXPECT_EQ(found(0), "FILE9.TXT ");
  // A subdirectory's "." and ".." are directories, so they show only with the directory bit. The
  // ninth level has no directory of its own below it.
  EXPECT_EQ(found(kAttrDirectory), ". .. FILE9.TXT ");
  EXPECT_TRUE(dos.Problems().empty());
}

// ---------------------------------------------------------------------------
// Every diskette format, and FAT16 disks, against mdir.

struct Format {
  // Becomes the last part of the test's name, where googletest takes only letters, digits and
  // underscores.
  const char* name;
  const char* format;  ///< the command that makes the blank image
  const char* after_image;
  // The FAT type that the cluster count of this format must lead to.
  bool fat12;
};

class DisketteFormats : public ::testing::TestWithParam<Format> {};

TEST_P(DisketteFormats, ListingFreeAndTotalAgreeWithMdir) {
  if (!HaveImageTools()) GTEST_SKIP() << "mkfs.fat or the mtools are missing";
  const Format& format = GetParam();
  TempFolder folder;
  ImageMaker blank(folder, "blank.img");
  ASSERT_TRUE(blank.Format(format.format, format.after_image).Make());
  // With no file on the disk, mdir's free bytes are the room of all its data clusters. That gives
  // an outside measure for TotalBytes below.
  const uint64_t all_free = testing::Mdir(blank.Image(), "").free_bytes;
  ImageMaker m(folder, "full.img");
  // A second image of the same format, with a file that spans many clusters, a nested directory,
  // and an entry in the root behind the directory.
  m.Format(format.format, format.after_image)
      .File("README.TXT", "readme\r\n")
      .Dir("DIR")
      .File("DIR\\DATA.BIN", Pattern(5000, 7))
      .File("DIR\\MORE.BIN", Pattern(70000, 8), "+r")
      .Dir("DIR\\SUB")
      .File("LAST.TXT", Pattern(3, 9));
  ASSERT_TRUE(m.Make());
  const uint64_t checksum = FileChecksum(m.Image());

  FatGeometry geometry;
  std::string problem;
  // The parser gets a bare pointer into a temporary that lives to the end of this statement, so
  // only the values copied into geometry can be used afterwards.
  ASSERT_TRUE(ParseBootSector(FileBytes(m.Image()).data(), geometry, problem)) << problem;
  EXPECT_EQ(geometry.fat12, format.fat12) << geometry.cluster_count << " clusters";

  auto drive = OpenImage(m.Image());
  for (const std::string dir : {"", "DIR", "DIR\\SUB"}) {
    std::vector<DirEntry> ours;
    ASSERT_TRUE(drive->ListDirectory(dir, ours)) << dir;
    std::string expected, got;
    for (const testing::MdirEntry& e : testing::Mdir(m.Image(), dir).entries)
      expected += e.name + " " + std::to_string(e.size) + "\n";
    // Formats made with a label have it as a root entry, which mdir does not list among the files.
    for (const DirEntry& e : ours)
      if (!(e.attributes & kAttrVolumeLabel)) got += e.name + " " + std::to_string(e.size) + "\n";
    EXPECT_EQ(got, expected) << dir;
  }
  for (const auto& [path, contents] : m.Contents()) {
    std::string read;
    ASSERT_TRUE(drive->ReadFile(path, read)) << path;
    EXPECT_TRUE(read == contents) << path;
  }
  DiskFreeSpace space;
  ASSERT_TRUE(drive->FreeSpace(space));
  EXPECT_EQ(FreeBytes(space), testing::Mdir(m.Image(), "").free_bytes);
  // The total must not depend on what is stored, so the full disk is held against the blank one.
  EXPECT_EQ(TotalBytes(space), all_free);
  EXPECT_EQ(drive->Problem(), "");
  EXPECT_EQ(FileChecksum(m.Image()), checksum);
}

// The lambda at the end names the instances after Format::name, so a failure shows the format and
// not just an index. Some of the formats carry a volume label and some do not.
INSTANTIATE_TEST_SUITE_P(
    FloppiesAndMore, DisketteFormats,
    ::testing::Values(Format{"160K", "mformat -C -f 160 -v F160 -i", "::", true},
                      Format{"360K", "mformat -C -f 360 -i", "::", true},
                      Format{"720K", "mformat -C -f 720 -i", "::", true},
                      Format{"1200K", "mformat -C -f 1200 -i", "::", true},
                      Format{"1440K", "mformat -C -f 1440 -v F1440 -i", "::", true},
                      Format{"2880K", "mformat -C -f 2880 -i", "::", true},
                      Format{"1440K_1024_byte_sectors", "mkfs.fat -C -F 12 -S 1024 -f 2 -n BIGSECT", "1440",
                             true},
                      Format{"FAT16_8M", "mkfs.fat -C -F 16 -s 2 -n FAT16", "8192", false},
                      Format{"FAT16_32M", "mkfs.fat -C -F 16 -s 8", "32768", false}),
    [](const ::testing::TestParamInfo<Format>& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace zeb

namespace zeb {
namespace {

// ---------------------------------------------------------------------------
// Images patched byte by byte. The layout is read here from the boot sector
// on its own, so that the patches do not depend on the reader under test.

struct Layout {
  // Counts as they stand in the boot sector. The offsets below are derived from them and are bytes
  // from the start of the image.
  uint32_t bytes_per_sector, sectors_per_cluster, reserved, fats, root_entries, total_sectors,
      sectors_per_fat;
  size_t fat_offset, root_offset, data_offset, cluster_bytes;
};

// FAT stores its numbers low byte first. There is no range check, so at + 1 must lie inside the
// image.
uint32_t Get16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
// Keeps the low 16 bits of the value; what lies above is dropped.
void Set16(std::vector<uint8_t>& b, size_t at, uint32_t value) {
  b[at] = static_cast<uint8_t>(value);
  b[at + 1] = static_cast<uint8_t>(value >> 8);
}
void Set32(std::vector<uint8_t>& b, size_t at, uint32_t value) {
  // The low word goes first, as on the disk.
  Set16(b, at, value & 0xFFFF);
  Set16(b, at + 2, value >> 16);
}

// Derives the places of the FATs, the root and the data without checking the fields, so it needs a
// sound boot sector. On the 1440 KB disk the first FAT is at 512, the root at 512 + 2 * 9 * 512 =
// 9728, and the data at 9728 + 224 * 32 = 16896, which is sector 33.
Layout LayoutOf(const std::vector<uint8_t>& b) {
  Layout l{};
  l.bytes_per_sector = Get16(b, 11);
  l.sectors_per_cluster = b[13];
  l.reserved = Get16(b, 14);
  l.fats = b[16];
  l.root_entries = Get16(b, 17);
  // A 16-bit count of 0 means that the 32-bit field at 32 holds the number, as it must for more
  // than 65535 sectors.
  l.total_sectors = Get16(b, 19) ? Get16(b, 19) : Get16(b, 32) | (Get16(b, 34) << 16);
  l.sectors_per_fat = Get16(b, 22);
  l.fat_offset = size_t{l.reserved} * l.bytes_per_sector;
  l.root_offset = l.fat_offset + size_t{l.fats} * l.sectors_per_fat * l.bytes_per_sector;
  l.data_offset = l.root_offset + size_t{l.root_entries} * 32;
  l.cluster_bytes = size_t{l.sectors_per_cluster} * l.bytes_per_sector;
  return l;
}

uint32_t DataClusters(const Layout& l) {
  // The division drops sectors at the end that do not fill a cluster. For the 1440 KB disk it is
  // 2880 - 33 = 2847 at one sector a cluster.
  return static_cast<uint32_t>((l.total_sectors - l.data_offset / l.bytes_per_sector) /
                               l.sectors_per_cluster);
}

// Sets FAT12 entry n in every copy of the FAT.
void SetFat12(std::vector<uint8_t>& b, const Layout& l, uint32_t n, uint32_t value) {
  // All the copies are changed alike, so that they still agree and the damage lies in the chain
  // alone.
  for (uint32_t copy = 0; copy < l.fats; ++copy) {
    // An entry takes a byte and a half, so entry n begins in byte n + n / 2. Entry 4 begins in
    // byte 6 and entry 5 in byte 7, half-way through it. For entry 341 the byte is 511, and its
    // second byte lies in the next sector.
    const size_t at = l.fat_offset + size_t{copy} * l.sectors_per_fat * l.bytes_per_sector + n + n / 2;
    uint32_t pair = Get16(b, at);
    // An odd entry is the upper 12 bits of the pair and an even one the lower 12. The mask keeps
    // the 4 bits of the neighbour that shares the byte. The value must fit 12 bits, or for an even
    // entry it would run into that neighbour.
    pair = n & 1 ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | value;
    Set16(b, at, pair);
  }
}

uint32_t Fat12(const std::vector<uint8_t>& b, const Layout& l, uint32_t n) {
  // Reads the first copy only, which is enough because SetFat12 keeps the copies alike.
  const uint32_t pair = Get16(b, l.fat_offset + n + n / 2);
  return n & 1 ? pair >> 4 : pair & 0xFFF;
}

// The offset of the entry with this 11-byte name in a directory's bytes at
// dir_offset (the root, or a one-cluster subdirectory).
size_t EntryAt(const std::vector<uint8_t>& b, size_t dir_offset, size_t dir_bytes,
               const std::string& name11) {
  // Entries are 32 bytes long and begin with the name in its stored form: 8 and 3 characters,
  // padded with blanks and without a dot. The scan covers the whole range and does not stop at an
  // end mark.
  for (size_t at = dir_offset; at < dir_offset + dir_bytes; at += 32) {
    if (std::equal(name11.begin(), name11.end(), b.begin() + static_cast<std::ptrdiff_t>(at))) return at;
  }
  // The failure is recorded and the start of the directory returned, so that callers go on with an
  // offset inside the image.
  ADD_FAILURE() << "no entry " << name11;
  return dir_offset;
}

// The first cluster of a file or directory is the word at byte 26 of its entry.
uint32_t StartOf(const std::vector<uint8_t>& b, size_t entry) { return Get16(b, entry + 26); }

// The last cluster of the chain that starts at the entry at offset entry.
uint32_t LastOf(const std::vector<uint8_t>& b, const Layout& l, size_t entry) {
  // Follows the chain until an entry of FF8h or above, which marks the end. It needs an undamaged
  // chain, since a loop would keep it going for ever; the patches therefore call it before they
  // change that chain.
  uint32_t cluster = StartOf(b, entry);
  while (Fat12(b, l, cluster) < 0xFF8) cluster = Fat12(b, l, cluster);
  return cluster;
}

size_t ClusterAt(const Layout& l, uint32_t cluster) {
  // Data clusters are numbered from 2, so a cluster below 2 has no place here. With data at 16896
  // and 512-byte clusters, cluster 2 is at 16896 and cluster 5 at 18432.
  return l.data_offset + size_t{cluster - 2} * l.cluster_bytes;
}

// A small tree to damage: A.TXT (3 clusters), B.TXT (2), SUB\C.TXT,
// SUB\INNER\D.TXT and SUB\INNER\DEEPER.
class DamagedImages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!HaveImageTools()) return;
    folder_ = new TempFolder;
    maker_ = new ImageMaker(*folder_, "good.img");
    // The order of making matters: the case that cuts the image at B.TXT's first cluster counts on
    // A.TXT lying before it and SUB behind it.
    maker_->Format("mkfs.fat -C -n DAMAGE", "1440")
        .File("A.TXT", Pattern(1500, 1))
        .File("B.TXT", Pattern(700, 2))
        .Dir("SUB")
        .File("SUB\\C.TXT", Pattern(100, 3))
        .Dir("SUB\\INNER")
        .File("SUB\\INNER\\D.TXT", Pattern(40, 4))
        .Dir("SUB\\INNER\\DEEPER");
    // The good bytes stay empty if the image could not be made, and SetUp then stops the tests
    // before they patch anything.
    if (maker_->Make()) good_ = FileBytes(maker_->Image());
  }
  static void TearDownTestSuite() {
    delete maker_;
    delete folder_;
  }
  void SetUp() override {
    if (!HaveImageTools()) GTEST_SKIP() << "mkfs.fat or the mtools are missing";
    ASSERT_FALSE(good_.empty());
  }

 public:
  // Where things are in the good image.
  struct Places {
    Layout layout;
    size_t a, b, sub, inner, deeper;  // entry offsets
  };
  // Goes down from the root through the start clusters of SUB and INNER, so it must be given bytes
  // whose directories are still intact. One cluster is searched for each of the two
  // subdirectories, which these few entries do not fill.
  static Places PlacesIn(const std::vector<uint8_t>& bytes) {
    Places p{};
    p.layout = LayoutOf(bytes);
    const size_t root_bytes = size_t{p.layout.root_entries} * 32;
    p.a = EntryAt(bytes, p.layout.root_offset, root_bytes, "A       TXT");
    p.b = EntryAt(bytes, p.layout.root_offset, root_bytes, "B       TXT");
    p.sub = EntryAt(bytes, p.layout.root_offset, root_bytes, "SUB        ");
    p.inner =
        EntryAt(bytes, ClusterAt(p.layout, StartOf(bytes, p.sub)), p.layout.cluster_bytes, "INNER      ");
    p.deeper =
        EntryAt(bytes, ClusterAt(p.layout, StartOf(bytes, p.inner)), p.layout.cluster_bytes, "DEEPER     ");
    return p;
  }

 protected:
  // A patched copy of the good image, written beside it.
  static std::string Written(const std::vector<uint8_t>& bytes, const std::string& name) {
    // The folder is shared by the suite, so tests must use different names or they would overwrite
    // one another's images.
    const std::string image = *folder_ / name;
    testing::WriteFileBytes(image, bytes);
    return image;
  }
  // The names of a listing, each followed by a blank.
  static std::string Names(const std::vector<DirEntry>& entries) {
    std::string names;
    for (const DirEntry& e : entries) names += e.name + " ";
    return names;
  }

  static TempFolder* folder_;
  static ImageMaker* maker_;
  static std::vector<uint8_t> good_;
};
TempFolder* DamagedImages::folder_ = nullptr;
ImageMaker* DamagedImages::maker_ = nullptr;
std::vector<uint8_t> DamagedImages::good_;

struct Damage {
  const char* what;
  // Gets a copy of the good image to change, and the places as they were before the change.
  std::function<void(std::vector<uint8_t>&, const DamagedImages::Places&)> patch;
  std::vector<std::string> whole;   ///< paths that still read (files) or list (directories)
  // Paths in neither list are not tried, so a case need name only those that tell something.
  std::vector<std::string> broken;  ///< paths that fail
  bool free_space;                  ///< FreeSpace still answers
  // Looked for anywhere in the reported text, so other problems may stand beside it.
  const char* problem;              ///< part of the problem reported
};

TEST_F(DamagedImages, DamageFailsOnlyWhereItIsAndIsReported) {
  // The paths of the good image, the empty one being the root. A name with ".TXT" is tried as a
  // file, any other as a directory.
  const std::vector<std::string> kAll = {
      "", "A.TXT", "B.TXT", "SUB", "SUB\\C.TXT", "SUB\\INNER", "SUB\\INNER\\D.TXT", "SUB\\INNER\\DEEPER"};
  const std::vector<std::string> kNone;
  using Bytes = std::vector<uint8_t>;
  using P = Places;
  // Reads the bytes as they are at the time of the call, so a patch has to ask for a start cluster
  // before it overwrites that entry.
  const auto cluster_of = [](const Bytes& b, size_t entry) { return StartOf(b, entry); };
  const auto all_but = [&](std::vector<std::string> gone) {
    std::vector<std::string> left;
    for (const std::string& p : kAll)
      if (std::find(gone.begin(), gone.end(), p) == gone.end()) left.push_back(p);
    return left;
  };
  // In the chain cases FF0h is cluster 4080, beyond this disk's last, 2848; 0 marks a free
  // cluster, FF7h a bad one and FFFh the end of a chain. One sector per FAT holds 341 entries of
  // 12 bits, while 2847 clusters need 2849. B.TXT's 700 bytes need two clusters, so pointed at the
  // single cluster of SUB its chain ends too soon, and SUB fails with it because they share that
  // cluster.
  const std::vector<Damage> cases = {
      {"bytes per sector 700", [](Bytes& b, const P&) { Set16(b, 11, 700); }, kNone, kAll, false,
       "bytes per sector 700"},
      {"sectors per cluster 3", [](Bytes& b, const P&) { b[13] = 3; }, kNone, kAll, false,
       "sectors per cluster 3"},
      {"no reserved sector", [](Bytes& b, const P&) { Set16(b, 14, 0); }, kNone, kAll, false,
       "reserved sectors 0"},
      {"no FAT", [](Bytes& b, const P&) { b[16] = 0; }, kNone, kAll, false, "FAT count 0"},
      {"no root entries", [](Bytes& b, const P&) { Set16(b, 17, 0); }, kNone, kAll, false,
       "root directory entries 0"},
      {"no total sectors",
       [](Bytes& b, const P&) {
         // Both fields have to be cleared, since a 16-bit count of 0 only sends the reader to the
         // 32-bit one.
         Set16(b, 19, 0);
         Set32(b, 32, 0);
       },
       kNone, kAll, false, "total sectors 0"},
      {"media byte 12h", [](Bytes& b, const P&) { b[21] = 0x12; }, kNone, kAll, false, "media descriptor 18"},
      {"no sectors per FAT", [](Bytes& b, const P&) { Set16(b, 22, 0); }, kNone, kAll, false,
       "sectors per FAT 0"},
      {"a FAT too small for the clusters", [](Bytes& b, const P&) { Set16(b, 22, 1); }, kNone, kAll, false,
       "sectors per FAT 1"},
      {"too many clusters for FAT16",
       [](Bytes& b, const P&) {
         // The 16-bit field is cleared so that the 32-bit one counts. At one sector a cluster,
         // 70000 sectors leave 69967 clusters, more than the 65524 that FAT16 can have.
         Set16(b, 19, 0);
         Set32(b, 32, 70000);
       },
       kNone, kAll, false, "clusters"},
      {"a chain out of range",
       [&](Bytes& b, const P& p) { SetFat12(b, p.layout, cluster_of(b, p.a), 0xFF0); },
       all_but({"A.TXT"}),
       {"A.TXT"},
       true,
       "\\A.TXT: cluster 4080 is out of range"},
      {"a chain into a free cluster",
       [&](Bytes& b, const P& p) { SetFat12(b, p.layout, cluster_of(b, p.a), 0); },
       all_but({"A.TXT"}),
       {"A.TXT"},
       true,
       "\\A.TXT: cluster 0 is out of range"},
      {"a chain into a bad cluster",
       [&](Bytes& b, const P& p) { SetFat12(b, p.layout, cluster_of(b, p.a), 0xFF7); },
       all_but({"A.TXT"}),
       {"A.TXT"},
       true,
       "bad cluster"},
      {"a chain shorter than its file",
       [&](Bytes& b, const P& p) { SetFat12(b, p.layout, cluster_of(b, p.a), 0xFFF); },
       all_but({"A.TXT"}),
       {"A.TXT"},
       true,
       "\\A.TXT: its cluster chain ends before the file does"},
      {"a chain that loops",
       [&](Bytes& b, const P& p) {
         // The second cluster is made to point back to the first. The 1500 bytes need three
         // clusters, so the loop is met while contents are still wanted, unlike in the next case.
         const uint32_t first = cluster_of(b, p.a);
         SetFat12(b, p.layout, Fat12(b, p.layout, first), first);
       },
       all_but({"A.TXT"}),
       {"A.TXT"},
       true,
       "\\A.TXT: its cluster chain loops"},
      // After the file's last needed cluster the contents are whole, and the FAT is not.
      {"a chain that loops after the file's end",
       [&](Bytes& b, const P& p) { SetFat12(b, p.layout, LastOf(b, p.layout, p.a), cluster_of(b, p.a)); },
       kAll,
       {},
       true,
       "\\A.TXT: its cluster chain loops at cluster"},
      {"a chain that runs into another's after the file's end",
       [&](Bytes& b, const P& p) { SetFat12(b, p.layout, LastOf(b, p.layout, p.a), cluster_of(b, p.b)); },
       kAll,
       {},
       true,
       "\\A.TXT: its cluster chain runs into another's at cluster"},
      {"a chain longer than its file",
       [&](Bytes& b, const P& p) {
         // The three clusters of A.TXT gain a fourth, cluster 2000, which this small tree leaves
         // unused. The chain ends there properly, so only its length disagrees with the file's
         // size.
         SetFat12(b, p.layout, LastOf(b, p.layout, p.a), 2000);
         SetFat12(b, p.layout, 2000, 0xFFF);
       },
       kAll,
       {},
       true,
       "\\A.TXT: its cluster chain is longer than the file"},
      {"two chains that cross",
       [&](Bytes& b, const P& p) { Set16(b, p.b + 26, Fat12(b, p.layout, cluster_of(b, p.a))); },
       all_but({"A.TXT", "B.TXT"}),
       {"A.TXT", "B.TXT"},
       true,
       "\\B.TXT: its cluster chain crosses another"},
      {"a file into a directory's cluster",
       [&](Bytes& b, const P& p) { Set16(b, p.b + 26, cluster_of(b, p.sub)); },
       {"", "A.TXT"},
       {"B.TXT", "SUB", "SUB\\C.TXT", "SUB\\INNER"},
       true,
       "\\B.TXT: its cluster chain ends before"},
      {"a start cluster out of range",
       [](Bytes& b, const P& p) { Set16(b, p.a + 26, 5000); },
       all_but({"A.TXT"}),
       {"A.TXT"},
       true,
       "\\A.TXT: cluster 5000 is out of range"},
      {"a subdirectory at cluster 0",
       [](Bytes& b, const P& p) { Set16(b, p.sub + 26, 0); },
       {"", "A.TXT", "B.TXT"},
       {"SUB", "SUB\\C.TXT", "SUB\\INNER"},
       true,
       "\\SUB: the directory starts at cluster 0"},
      {"a subdirectory at its own directory",
       [&](Bytes& b, const P& p) { Set16(b, p.inner + 26, cluster_of(b, p.sub)); },
       {"", "A.TXT", "SUB", "SUB\\C.TXT"},
       {"SUB\\INNER", "SUB\\INNER\\D.TXT"},
       true,
       "\\SUB\\INNER: the directory starts at cluster"},
      {"a subdirectory at its parent",
       [&](Bytes& b, const P& p) { Set16(b, p.deeper + 26, cluster_of(b, p.sub)); },
       {"", "SUB", "SUB\\INNER", "SUB\\INNER\\D.TXT"},
       {"SUB\\INNER\\DEEPER"},
       true,
       "\\SUB\\INNER\\DEEPER: the directory starts at cluster"},
      {"a directory chain that loops",
       [&](Bytes& b, const P& p) { SetFat12(b, p.layout, cluster_of(b, p.sub), cluster_of(b, p.sub)); },
       {"", "A.TXT", "B.TXT"},
       {"SUB", "SUB\\C.TXT"},
       true,
       "\\SUB: its cluster chain loops"},
      {"a directory out of range",
       [](Bytes& b, const P& p) { Set16(b, p.sub + 26, 4000); },
       {"", "A.TXT"},
       {"SUB", "SUB\\INNER\\D.TXT"},
       true,
       "\\SUB: cluster 4000 is out of range"},
      {"a second entry of a name",
       [](Bytes& b, const P& p) {
         // Only the 11 name bytes are copied; start cluster and size stay those of B.TXT. A.TXT
         // must still read as its own contents, since the first entry of a name is the one that
         // counts.
         std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(p.a), 11,
                     b.begin() + static_cast<std::ptrdiff_t>(p.b));
       },
       all_but({"B.TXT"}),
       {"B.TXT"},
       true,
       "\\A.TXT: a second entry of that name"},
      {"an image cut in its data",
       [&](Bytes& b, const P& p) { b.resize(ClusterAt(p.layout, cluster_of(b, p.b))); },
       {"", "A.TXT"},
       {"B.TXT", "SUB", "SUB\\C.TXT"},
       false,
       "the disk ends after"},
      {"an image cut in its FAT", [](Bytes& b, const P&) { b.resize(1024); }, kNone, kAll, false,
       "the disk ends after"},
      {"an image cut in its root",
       [&](Bytes& b, const P& p) { b.resize(p.layout.root_offset + 512); },
       kNone,
       {"", "A.TXT", "SUB"},
       false,
       "the disk ends after"},
      {"an empty image", [](Bytes& b, const P&) { b.clear(); }, kNone, kAll, false, "no boot sector"},
  };
  TempFolder folder;
  int n = 0;
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that one damage does not add to the next.
    std::vector<uint8_t> bytes = good_;
    // The places come from the good image and not from the copy, because a case may cut or clear
    // the bytes they are found in.
    c.patch(bytes, PlacesIn(good_));
    const std::string image = folder / ("damaged" + std::to_string(n++) + ".img");
    testing::WriteFileBytes(image, bytes);
    const uint64_t checksum = FileChecksum(image);
    auto drive = OpenImage(image);
    // A file works only if its contents are also right; a directory works if it can be listed.
    // Wrong contents read without complaint therefore count as broken.
    const auto works = [&](const std::string& path) {
      if (path.empty() || path.find(".TXT") == std::string::npos) {
        std::vector<DirEntry> entries;
        return drive->ListDirectory(path, entries);
      }
      std::string contents;
      return drive->ReadFile(path, contents) && contents == maker_->Contents().at(path);
    };
    // The paths are tried before Problem() is asked, because damage in a chain may come to light
    // only when that file or directory is read.
    for (const std::string& path : c.whole) EXPECT_TRUE(works(path)) << "\\" << path << " should still read";
    for (const std::string& path : c.broken) EXPECT_FALSE(works(path)) << "\\" << path << " should fail";
    DiskFreeSpace space;
    EXPECT_EQ(drive->FreeSpace(space), c.free_space);
    EXPECT_NE(drive->Problem().find(c.problem), std::string::npos) << drive->Problem();
    // Neither damage nor the reading of it may lead to a write to the image.
    EXPECT_EQ(FileChecksum(image), checksum);
  }
}

TEST_F(DamagedImages, NamesAndLabelsCarryNoControlBytes) {
  std::vector<uint8_t> bytes = good_;
  const Places p = PlacesIn(bytes);
  const size_t label = p.layout.root_offset;  // mkfs.fat puts the label first
  // The patches below address the label by its place, so it is made sure first that the first root
  // entry is one.
  ASSERT_EQ(bytes[label + 11], kAttrVolumeLabel);
  bytes[label + 3] = 0x1B;  // "DAM\x1bGE"
  // Control bytes in a name are expected to come out as underscores, one for one: 07h and 7Fh
  // after the A give "A__.TXT".
  bytes[p.a + 1] = 0x07;    // "A\x07"
  bytes[p.a + 2] = 0x7F;    // "A\x07\x7f"
  // E5h in the first byte marks a deleted entry, so a name that really begins with E5h is stored
  // with 05h there and must be turned back.
  bytes[p.b] = 0x05;        // stands for E5h
  bytes[p.sub + 1] = '\\';  // no name is a path: "S\B" would lead into S
  const std::string image = Written(bytes, "names.img");
  DosServices dos(OpenImage(image), nullptr, nullptr, {}, "");
  std::string name;
  ASSERT_TRUE(dos.VolumeLabel(1, name));
  EXPECT_EQ(name, "DAM_GE     ");
  dos.SelectDrive(kDriveA);
  FindRecord record;
  std::vector<std::string> names;
  for (bool found = dos.FindFirst("*.*", kAttrDirectory, record); found; found = dos.FindNext(record))
    names.push_back(record.name);
  // The label is absent because the mask holds only the directory bit.
  EXPECT_EQ(names, (std::vector<std::string>{"A__.TXT", "\xE5.TXT", "S_B"}));
}

TEST_F(DamagedImages, ANameShowsOnceInADirectory) {
  std::vector<uint8_t> bytes = good_;
  const Places p = PlacesIn(bytes);
  // INNER's entry copied over B.TXT's: two directories named INNER would be
  // walked twice, and so would everything below them, at every level.
  const size_t sub_cluster = ClusterAt(p.layout, StartOf(bytes, p.sub));
  // SUB's slots 0 to 3 hold ".", "..", C.TXT and INNER. Slot 5 gets a full copy of INNER's entry,
  // with the same start cluster.
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(p.inner), 32,
              bytes.begin() + static_cast<std::ptrdiff_t>(sub_cluster + 32 * 5));
  // Slot 4 gets the name alone, which makes it an empty file called INNER. It must be filled, as a
  // zero first byte there would end the directory before slot 5 is reached.
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(p.inner), 11,
              bytes.begin() + static_cast<std::ptrdiff_t>(sub_cluster + 32 * 4));
  const std::string image = Written(bytes, "twice.img");
  auto drive = OpenImage(image);
  std::vector<DirEntry> entries;
  ASSERT_TRUE(drive->ListDirectory("SUB", entries));
  // The first INNER stays and both later entries are left out, the file as well as the directory.
  EXPECT_EQ(Names(entries), ". .. C.TXT INNER ");
  EXPECT_NE(drive->Problem().find("\\SUB\\INNER: a second entry of that name"), std::string::npos)
      << drive->Problem();
}

TEST_F(DamagedImages, AnEntryWithoutANameIsLeftOut) {
  std::vector<uint8_t> bytes = good_;
  const Places p = PlacesIn(bytes);
  // A blank name would give INNER's path to INNER's parent, and the walk
  // would read SUB again inside SUB.
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(p.inner), 11, ' ');
  const std::string image = Written(bytes, "blank.img");
  auto drive = OpenImage(image);
  std::vector<DirEntry> entries;
  ASSERT_TRUE(drive->ListDirectory("SUB", entries));
  EXPECT_EQ(Names(entries), ". .. C.TXT ");
  // An exact match: the directory is named because the entry has no name to give, and nothing else
  // is reported.
  EXPECT_EQ(drive->Problem(), "\\SUB: an entry without a name");
}

TEST_F(DamagedImages, TheLabelIsTheRootEntryAndTheDirectoryEndsAtAZeroByte) {
  std::vector<uint8_t> bytes = good_;
  const Places p = PlacesIn(bytes);
  const std::string boot_label = "BOOT LABEL ";
  // Byte 43 is the label field of the boot sector. It gets a text other than the root entry's, so
  // that the answer shows which of the two was read.
  std::copy(boot_label.begin(), boot_label.end(), bytes.begin() + 43);
  // With the archive bit added the entry must still be taken for the label.
  bytes[p.layout.root_offset + 11] = kAttrVolumeLabel | kAttrArchive;
  // A zero first byte ends the directory, so SUB, which stands behind B.TXT, must not be found
  // either.
  bytes[p.b] = 0;  // the end of the root directory
  const std::string image = Written(bytes, "label.img");
  DosServices dos(OpenImage(image), nullptr, nullptr, {}, "");
  std::string label;
  ASSERT_TRUE(dos.VolumeLabel(1, label));
  EXPECT_EQ(label, "DAMAGE     ");
  dos.SelectDrive(kDriveA);
  FindRecord record;
  ASSERT_TRUE(dos.FindFirst("*.*", kAttrDirectory, record));
  EXPECT_EQ(record.name, "A.TXT");
  EXPECT_FALSE(dos.FindNext(record)) << "entries after the end mark show";

  // E5h marks the label entry as deleted while the boot sector keeps its text. The drive must then
  // report no label.
  bytes[p.layout.root_offset] = 0xE5;  // the label entry deleted: the boot sector's copy does not count
  testing::WriteFileBytes(image, bytes);
  DosServices without(OpenImage(image), nullptr, nullptr, {}, "");
  EXPECT_FALSE(without.VolumeLabel(1, label));
}

TEST_F(DamagedImages, AChangedDiskIsReadAfresh) {
  TempFolder folder;
  const std::string image = folder / "swap.img";
  testing::WriteFileBytes(image, good_);
  auto drive = OpenImage(image);
  std::vector<DirEntry> entries;
  ASSERT_TRUE(drive->ListDirectory("SUB", entries));
  ImageMaker other(folder, "other.img");
  ASSERT_TRUE(other.Format("mkfs.fat -C -n OTHER", "720").File("NEW.TXT", "new").Make());
  // The file is replaced under the open drive by a disk of another size and contents. What was
  // read of the first disk must not be used any more.
  testing::WriteFileBytes(image, FileBytes(other.Image()));  // the diskette changed
  // SUB was listed a moment ago but does not exist on the new disk, so success here would mean
  // stale data.
  EXPECT_FALSE(drive->ListDirectory("SUB", entries));
  std::string contents;
  ASSERT_TRUE(drive->ReadFile("NEW.TXT", contents));
  EXPECT_EQ(contents, "new");
  std::remove(image.c_str());  // the drive's door opened
  EXPECT_FALSE(drive->ListDirectory("", entries));
  EXPECT_EQ(drive->Problem(), "") << "an empty drive is no damage";
}

// ---------------------------------------------------------------------------
// FAT12 below 4085 clusters, FAT16 from there to 65524. A formatted image
// is stretched or cut to the cluster count wanted; the mtools then say what
// is on it, and the reader must read it as the same FAT type.

struct Bound {
  const char* what;
  const char* format;
  const char* size_kb;
  // The count to reach by changing the total sectors; the FAT keeps the form and size it was made
  // with.
  uint32_t clusters;
  bool readable;  ///< as the FAT type its cluster count gives
};

TEST(FatTypeBounds, TheClusterCountDecidesTheFatType) {
  if (!HaveImageTools()) GTEST_SKIP() << "mkfs.fat or the mtools are missing";
  // Both sides of each border are tried. A stretched or cut disk keeps entries of the width it was
  // made with, so 12-bit entries read as 16-bit ones, or the other way round, cannot give the
  // files back.
  const Bound bounds[] = {
      {"FAT12 at 4084 clusters", "mkfs.fat -C -F 12 -s 1", "2040", 4084, true},
      {"a FAT12 disk stretched to 4085 clusters reads as FAT16", "mkfs.fat -C -F 12 -s 1", "2040", 4085,
       false},
      {"FAT16 at 4085 clusters", "mkfs.fat -C -F 16 -s 1", "2200", 4085, true},
      {"a FAT16 disk cut to 4084 clusters reads as FAT12", "mkfs.fat -C -F 16 -s 1", "2200", 4084, false},
      {"FAT16 at 65524 clusters", "mkfs.fat -C -F 16 -s 2", "65673", 65524, true},
      {"65525 clusters are no FAT16 disk", "mkfs.fat -C -F 16 -s 2", "65673", 65525, false},
  };
  for (const Bound& bound : bounds) {
    SCOPED_TRACE(bound.what);
    TempFolder folder;
    ImageMaker m(folder, "bound.img");
    ASSERT_TRUE(m.Format(bound.format, bound.size_kb)
                    .File("FIRST.BIN", Pattern(3000, 1))
                    .Dir("DIR")
                    .File("DIR\\SECOND.BIN", Pattern(9000, 2))
                    .Make());
    std::vector<uint8_t> bytes = FileBytes(m.Image());
    const Layout l = LayoutOf(bytes);
    // The sectors before the data plus those of the wanted clusters. For 65524 clusters of 2
    // sectors the data alone takes 131048, which no longer fits the 16-bit field.
    const uint32_t total =
        static_cast<uint32_t>(l.data_offset / l.bytes_per_sector) + bound.clusters * l.sectors_per_cluster;
    // The count stays in the 16-bit field where it stood there and still fits. Otherwise that
    // field becomes 0, so that the 32-bit one is read.
    if (Get16(bytes, 19) != 0 && total <= 0xFFFF) {
      Set16(bytes, 19, total);
    } else {
      Set16(bytes, 19, 0);
      Set32(bytes, 32, total);
    }
    // Cuts the image or fills it with zeros, so that its length agrees with the total sectors and
    // the cluster count is all that is being tested.
    bytes.resize(size_t{total} * l.bytes_per_sector);
    testing::WriteFileBytes(m.Image(), bytes);
    // Checks the patch itself: the image must have the wanted count before the reader is judged by
    // it.
    ASSERT_EQ(DataClusters(LayoutOf(bytes)), bound.clusters);

    auto drive = OpenImage(m.Image());
    std::string first, second;
    // Contents are compared too, since reading with the wrong entry width might still return some
    // bytes.
    const bool read = drive->ReadFile("FIRST.BIN", first) && drive->ReadFile("DIR\\SECOND.BIN", second) &&
                      first == m.Contents().at("FIRST.BIN") && second == m.Contents().at("DIR\\SECOND.BIN");
    EXPECT_EQ(read, bound.readable) << drive->Problem();
    // Free space is compared only where the image is a sound disk of the type its count gives.
    if (!bound.readable) continue;
    DiskFreeSpace space;
    ASSERT_TRUE(drive->FreeSpace(space));
    EXPECT_EQ(space.total_clusters, bound.clusters);
    EXPECT_EQ(FreeBytes(space), testing::Mdir(m.Image(), "").free_bytes) << "mdir reads it otherwise";
  }
}

}  // namespace
}  // namespace zeb

namespace zeb {
namespace {

TEST(VolumeLabelOnImages, WhatMlabelWritesIsWhatGetVolReads) {
  if (!HaveImageTools()) GTEST_SKIP() << "mkfs.fat or the mtools are missing";
  TempFolder folder;
  ImageMaker m(folder, "label.img");
  // A mixed-case label gets a long-name entry before the label entry.
  ASSERT_TRUE(m.Format("mkfs.fat -C -n OLD", "720")
                  .Command("mlabel -i " + Quoted(m.Image()) + " '::New Name'")
                  .Make());
  std::string label;
  DosServices named(OpenImage(m.Image()), nullptr, nullptr, {}, "");
  ASSERT_TRUE(named.VolumeLabel(1, label));
  // The label entry is in capitals and padded to 11 bytes, and that is what DOS gets, although
  // mlabel was given mixed case.
  EXPECT_EQ(label, "NEW NAME   ");
  EXPECT_EQ(testing::Mdir(m.Image(), "").label, "New Name (abbr=NEW NAME   )");
  // A new maker on the same image starts with an empty script, so only this mlabel runs and the
  // disk is not formatted again. Its option -c clears the label.
  ASSERT_TRUE(ImageMaker(folder, "label.img").Command("mlabel -c -i " + Quoted(m.Image()) + " ::").Make());
  DosServices cleared(OpenImage(m.Image()), nullptr, nullptr, {}, "");
  EXPECT_FALSE(cleared.VolumeLabel(1, label));
}

}  // namespace
}  // namespace zeb

namespace zeb {
namespace {

// The mtools read no disk of 2048- or 4096-byte sectors, so only what
// mkfs.fat wrote can be checked: the label, and free = total on a blank disk.
TEST(LargeSectors, BlankDisksOfLargeSectorsRead) {
  if (!HaveImageTools()) GTEST_SKIP() << "mkfs.fat or the mtools are missing";
  for (const char* sector_bytes : {"2048", "4096"}) {
    SCOPED_TRACE(sector_bytes);
    TempFolder folder;
    ImageMaker m(folder, "large.img");
    // The size is in KB, so both disks are 64 MB and only the sector size differs.
    ASSERT_TRUE(m.Format(std::string("mkfs.fat -C -F 16 -n LARGE -S ") + sector_bytes, "65536").Make());
    auto drive = OpenImage(m.Image());
    std::vector<DirEntry> entries;
    ASSERT_TRUE(drive->ListDirectory("", entries)) << drive->Problem();
    // A blank disk made with -n has one root entry, the label, and ListDirectory does return it.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "LARGE");
    DiskFreeSpace space;
    ASSERT_TRUE(drive->FreeSpace(space));
    EXPECT_EQ(space.bytes_per_sector, std::stoi(sector_bytes));
    EXPECT_EQ(space.free_clusters, space.total_clusters);
    // 4085 clusters is where FAT16 begins, so this confirms that the disks are of the type asked
    // for.
    EXPECT_GE(space.total_clusters, 4085);
  }
}

}  // namespace
}  // namespace zeb

namespace zeb {
namespace {

// A disk scan reads the image afresh when it begins, even where the boot
// sector stayed the same, and looks at it no more until the next scan.
TEST(FatScans, EachScanReadsTheImageAfreshOnce) {
  if (!HaveImageTools()) GTEST_SKIP() << "mkfs.fat and the mtools are not installed";
  TempFolder folder;
  ImageMaker m(folder, "held.img");
  m.Format("mkfs.fat -C -n HELD", "1440").File("FIRST.TXT", "1");
  ASSERT_TRUE(m.Make());
  auto drive = OpenImage(m.Image());
  // Lists the root through the open drive at each call, so the text shows what the drive currently
  // holds and not what the file does.
  const auto names = [&] {
    std::vector<DirEntry> entries;
    std::string listed;
    if (!drive->ListDirectory("", entries)) return std::string("cannot list");
    for (const DirEntry& e : entries) listed += e.name + " ";
    return listed;
  };
  EXPECT_EQ(names(), "HELD FIRST.TXT ");
  // A new maker holds only this mcopy, so the image is changed in place and not made again. The
  // boot sector stays as it was.
  ImageMaker(folder, "held.img").File("SECOND.TXT", "2").Make();
  drive->BeginScan();
  EXPECT_EQ(names(), "HELD FIRST.TXT SECOND.TXT ");
  ImageMaker(folder, "held.img").File("THIRD.TXT", "3").Make();
  // THIRD.TXT is in the image by now, but no scan has begun since it was copied in.
  EXPECT_EQ(names(), "HELD FIRST.TXT SECOND.TXT ");
  drive->BeginScan();
  EXPECT_EQ(names(), "HELD FIRST.TXT SECOND.TXT THIRD.TXT ");
}

// What the catalogue reads beyond DOS: stored dates and times and long
// names, checked against mdir on an image the mtools wrote.
TEST(EntryDetails, DatesTimesAndLongNamesAreThoseMdirShows) {
  if (!HaveImageTools()) GTEST_SKIP() << "mkfs.fat or the mtools are missing";
  TempFolder folder;
  const std::string image = folder / "details.img";
  const std::string host = folder / "host";
  bool ok = false;
  // The times are set after the contents are written, as writing would set them anew, and mcopy -m
  // carries them over. The image lies outside the host folder, so "*" does not pick it up.
  Shell("set -e; mkdir " + Quoted(host) + " && cd " + Quoted(host) +
            " && echo a > 'A rather long file name.txt' && echo b > readme.txt && echo c > PLAIN.DAT"
            " && mkdir 'Sub Dir' && echo d > 'Sub Dir/Another long one.doc'"
            " && touch -d '2019-07-04 15:42:37' 'A rather long file name.txt'"
            " && touch -d '1994-03-07 08:05:00' PLAIN.DAT && mkfs.fat -C " +
            Quoted(image) + " 1440 >/dev/null && mcopy -s -m -i " + Quoted(image) + " * ::",
        &ok);
  ASSERT_TRUE(ok);
  auto drive = OpenImage(image);
  // Directories are addressed by their DOS names, and "Sub Dir" became SUBDIR~1.
  for (const std::string dir : {"", "SUBDIR~1"}) {
    const testing::MdirListing mdir = testing::Mdir(image, dir);
    ASSERT_TRUE(mdir.ok) << dir;
    std::vector<EntryDetails> ours;
    ASSERT_TRUE(drive->ListDirectoryDetails(dir, ours)) << dir;
    std::string expected, got;
    for (const testing::MdirEntry& e : mdir.entries)
      expected += e.date + " " + e.time + " " + e.long_name + "\n";
    for (const EntryDetails& e : ours) {
      char shown[32];
      // A date packs the years since 1980 above bit 9, the month in bits 5 to 8 and the day in the
      // low 5; a time packs hours above bit 11 and minutes in bits 5 to 10. So 2019-07-04 is (39
      // << 9) + (7 << 5) + 4 = 4EE4h. The hour has no leading zero, to match mdir's text.
      std::snprintf(shown, sizeof shown, "%04d-%02d-%02d %d:%02d ", 1980 + (e.date >> 9), (e.date >> 5) & 15,
                    e.date & 31, e.time >> 11, (e.time >> 5) & 63);
      got += shown + e.long_name + "\n";
    }
    EXPECT_EQ(got, expected) << "directory \\" << dir;
  }
  std::vector<EntryDetails> root;
  ASSERT_TRUE(drive->ListDirectoryDetails("", root));
  // Three files and one directory; the format command gives no label that would add an entry.
  ASSERT_EQ(root.size(), 4u);
  EXPECT_EQ(root[0].long_name, "A rather long file name.txt");
  // 37 seconds become 37 / 2 = 18, and the odd second is lost.
  EXPECT_EQ(root[0].time & 31, 18) << "seconds are stored in two-second steps";
  EXPECT_EQ(root[1].long_name, "") << "a lower-case 8.3 name is kept in the case bits, not a long name";
}

// Directory entries written by hand into the root of a blank image: a long
// name's pieces, last first, then its short entry.
struct LongNameCase {
  const char* what;
  std::u16string name;
  // Changes the finished entries, 32 bytes each, before they go into the image; null leaves them
  // as built.
  std::function<void(std::vector<uint8_t>& entries)> change;
  // An empty text means that the pieces must be ignored and the short name stands alone.
  std::string expected;
};

// Expects the short name in its stored form of 11 characters without a dot, since exactly 11 bytes
// are read from it.
std::vector<uint8_t> LongNameEntries(const std::u16string& name, const char* short_name) {
  uint8_t sum = 0;
  // The checksum ties the pieces to their short entry: for each of the 11 bytes the sum is rotated
  // right by one bit and the byte added, modulo 256.
  for (int i = 0; i < 11; ++i) sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + short_name[i]);
  std::u16string units = name;
  // Only a name that does not fill its last piece gets an end mark of 0, followed by FFFFh as
  // filling. "Long File Name.txt" has 18 units, so 1 end mark and 7 fillers make 26, two pieces.
  // "Thirteen char" has exactly 13 and gets neither.
  if (units.size() % 13) units.push_back(0);
  while (units.size() % 13) units.push_back(0xFFFF);
  const int pieces = static_cast<int>(units.size() / 13);
  std::vector<uint8_t> out;
  // Where the 13 units stand in an entry. The gaps leave room for the attribute byte at 11, the
  // checksum at 13 and the start cluster at 26.
  static const int kOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  for (int piece = pieces; piece >= 1; --piece) {
    uint8_t entry[32] = {};
    // The pieces are numbered from 1 and stored from the highest down, and the first one stored
    // carries 40h as well: 42h and 01h for a name of two pieces.
    entry[0] = static_cast<uint8_t>(piece | (piece == pieces ? 0x40 : 0));
    entry[11] = kAttrLongName;
    entry[13] = sum;
    for (int i = 0; i < 13; ++i) {
      const char16_t unit = units[size_t{13} * (piece - 1) + i];
      entry[kOffsets[i]] = static_cast<uint8_t>(unit & 0xFF);
      entry[kOffsets[i] + 1] = static_cast<uint8_t>(unit >> 8);
    }
    out.insert(out.end(), entry, entry + 32);
  }
  // The start cluster and size stay 0, which makes an empty file, so the FAT of the blank image
  // needs no entry for it.
  uint8_t entry[32] = {};
  std::copy(short_name, short_name + 11, entry);
  entry[11] = kAttrArchive;
  entry[22] = 0x20;  // 00:01:00
  entry[24] = 0x67;  // 1994-03-07
  entry[25] = 0x1C;
  out.insert(out.end(), entry, entry + 32);
  return out;
}

TEST(EntryDetails, OnlyAWholeLongNameWhoseChecksumMatchesCounts) {
  if (!HaveImageTools()) GTEST_SKIP() << "mkfs.fat or the mtools are missing";
  TempFolder folder;
  ImageMaker blank(folder, "blank.img");
  ASSERT_TRUE(blank.Format("mkfs.fat -C", "1440").Make());
  const std::vector<uint8_t> image = FileBytes(blank.Image());
  constexpr size_t kRoot = 0x2600;  // 1 reserved sector, 2 FATs of 9 sectors
  const std::u16string thirty = u"A name of thirty characters..";
  // The offsets count in entries of 32 bytes. The longer name has 29 units and so three pieces:
  // byte 0 is its last piece, 32 its middle one and 64 its first. The 18-unit name has two, so
  // there byte 64 is the short entry. In the last case a surrogate pair must survive, while a lone
  // surrogate becomes U+FFFD and a control character an underscore.
  const std::vector<LongNameCase> cases = {
      {"a whole chain", u"Long File Name.txt", nullptr, "Long File Name.txt"},
      {"thirteen units, no end mark", u"Thirteen char", nullptr, "Thirteen char"},
      {"a piece of another checksum", thirty, [](auto& e) { e[32 + 13] ^= 1; }, ""},
      {"the last piece deleted", thirty, [](auto& e) { e[0] = 0xE5; }, ""},
      {"a piece missing", thirty, [](auto& e) { e.erase(e.begin() + 32, e.begin() + 64); }, ""},
      {"pieces out of order", thirty,
       [](auto& e) { std::swap_ranges(e.begin() + 32, e.begin() + 64, e.begin() + 64); }, ""},
      {"no piece marked last", u"Long File Name.txt", [](auto& e) { e[0] &= 0x3F; }, ""},
      {"the short name changed since", u"Long File Name.txt", [](auto& e) { e[64] = 'X'; }, ""},
      {"not ASCII", u"\u00e9t\u00e9 \U0001F600 \xD800x\x01", nullptr, "\u00e9t\u00e9 \U0001F600 \uFFFDx_"},
  };
  for (const LongNameCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> entries = LongNameEntries(c.name, "LONGFI~1TXT");
    if (c.change) c.change(entries);
    std::vector<uint8_t> bytes = image;
    // The root of the blank image is zero behind these entries, which ends the directory there.
    std::copy(entries.begin(), entries.end(), bytes.begin() + kRoot);
    FatDrive drive(std::make_unique<MemoryBlockDevice>(bytes));
    std::vector<EntryDetails> root;
    ASSERT_TRUE(drive.ListDirectoryDetails("", root));
    // The short entry must be listed with its own date and time in all the cases, whatever becomes
    // of the long name.
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(root[0].long_name, c.expected);
    EXPECT_EQ(root[0].date, 0x1C67);
    EXPECT_EQ(root[0].time, 0x20);
    // Pieces that do not fit are passed over without being reported as damage.
    EXPECT_EQ(drive.Problem(), "");
  }
}

TEST(VolumeDetails, SerialOemNameAndFormatAreThoseOfTheBootSector) {
  if (!HaveImageTools()) GTEST_SKIP() << "mkfs.fat or the mtools are missing";
  struct Case {
    // Goes behind the image's name, so it may hold options as well as the size in KB.
    const char* format;
    const char* file_system;
    uint32_t sectors_per_cluster;
  };
  for (const Case& c : {Case{"720", "FAT12", 2}, Case{"1440", "FAT12", 1}, Case{"-F 16 32768", "FAT16", 4}}) {
    SCOPED_TRACE(c.format);
    TempFolder folder;
    ImageMaker m(folder, "volume.img");
    ASSERT_TRUE(m.Format("mkfs.fat -C -i 1234ABCD", c.format).Make());
    const std::string minfo = Shell("minfo -i " + Quoted(m.Image()) + " ::");
    auto drive = OpenImage(m.Image());
    VolumeDetails details;
    ASSERT_TRUE(drive->ReadVolumeDetails(details));
    // minfo shows the OEM name as its banner, which gives a second witness beside the fixed text
    // below.
    EXPECT_NE(minfo.find("banner:\"" + details.oem_name + "\""), std::string::npos) << minfo;
    EXPECT_EQ(details.oem_name, "mkfs.fat");
    EXPECT_TRUE(details.has_serial);
    // The option -i takes the serial in hexadecimal.
    EXPECT_EQ(details.serial, 0x1234ABCDu);
    EXPECT_EQ(details.file_system, c.file_system);
    EXPECT_EQ(details.sectors_per_cluster, c.sectors_per_cluster);
    // The image holds the volume and nothing more, so its length must equal sectors times sector
    // size.
    EXPECT_EQ(uint64_t{details.total_sectors} * details.bytes_per_sector, FileBytes(m.Image()).size());
    DiskFreeSpace space;
    ASSERT_TRUE(drive->FreeSpace(space));
    EXPECT_EQ(details.clusters, space.total_clusters);
    EXPECT_EQ(drive->ImageFormat(), "");
  }
  // A boot sector of before the extended boot record holds no serial number.
  TempFolder folder;
  ImageMaker m(folder, "old.img");
  ASSERT_TRUE(m.Format("mkfs.fat -C -i 1234ABCD", "1440").Make());
  std::vector<uint8_t> bytes = FileBytes(m.Image());
  // Byte 38 says whether the extended fields that follow it are there. With it cleared, the serial
  // number still in the image must not be reported.
  bytes[38] = 0;
  FatDrive old(std::make_unique<MemoryBlockDevice>(bytes));
  VolumeDetails details;
  ASSERT_TRUE(old.ReadVolumeDetails(details));
  EXPECT_FALSE(details.has_serial);
  // A device with no bytes has no boot sector to take the details from.
  FatDrive empty(std::make_unique<MemoryBlockDevice>(std::vector<uint8_t>{}));
  EXPECT_FALSE(empty.ReadVolumeDetails(details));
}

}  // namespace
}  // namespace zeb
