// The FAT reader on real images made with mkfs.fat and the mtools, checked
// against what the mtools themselves report of the same images.

#include "platform/fat/fat_drive.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "platform/dos_services.h"
#include "platform/fat/block_device.h"
#include "support/disk_images.h"

namespace zeb {
namespace {

using testing::FileBytes;
using testing::FileChecksum;
using testing::HaveImageTools;
using testing::Quoted;
using testing::Shell;
using testing::TempFolder;

// Makes repeatable noise with a 32-bit xorshift: the same size and seed give the same bytes, so a
// sector read from the wrong place or in the wrong order does not match. A state of zero would
// stay zero for ever; the small seeds used here start away from it.
std::string Pattern(size_t size, int seed) {
  std::string text(size, '\0');
  uint32_t state = 2463534242u + static_cast<uint32_t>(seed);
  for (char& c : text) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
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
  // Only a reference to the folder is kept, so the folder must outlive the maker. Nothing but the
  // host files of File() is written before Make() runs the script.
  ImageMaker(TempFolder& folder, const std::string& name) : folder_(folder), image_(folder / name) {}
  const std::string& Image() const { return image_; }
  ImageMaker& Command(const std::string& command) {
    // The redirection covers just the last command in the string: in what Format() passes, that is
    // the formatter and not the rm before it.
    script_ += command + " >/dev/null; ";
    return *this;
  }
  /// Makes the blank image: the command, the image's name, then what follows it.
  ImageMaker& Format(const std::string& command, const std::string& after_image) {
    // mkfs.fat -C will not create an image over an existing file, hence the rm. The tail differs
    // by tool: mkfs.fat takes the size, as in "-C -f 2 IMAGE 1440", while mformat has the image
    // after -i and then the drive, as in "-i IMAGE ::".
    return Command("rm -f " + Quoted(image_) + "; " + command + " " + Quoted(image_) + " " + after_image);
  }
  ImageMaker& Dir(const std::string& path) { return Command("mmd -i " + Quoted(image_) + " " + Target(path)); }
  ImageMaker& File(const std::string& path, const std::string& contents, const std::string& attributes = "") {
    // The host copy is written at once under a running number, host0, host1 and so on, while the
    // mcopy waits in the script; a name of its own keeps a later file from overwriting it before
    // Make() runs.
    const std::string host = folder_ / ("host" + std::to_string(files_++));
    testing::WriteFileBytes(host, {contents.begin(), contents.end()});
    Command("mcopy -i " + Quoted(image_) + " " + Quoted(host) + " " + Target(path));
    if (!attributes.empty()) Attributes(path, attributes);
    // Kept under the path as the caller wrote it, so a file deleted later by Command(), or one
    // with a long name, still stands here and the reader of Contents() must allow for it.
    contents_[path] = contents;
    return *this;
  }
  ImageMaker& Attributes(const std::string& path, const std::string& attributes) {
    return Command("mattrib -i " + Quoted(image_) + " " + attributes + " " + Target(path));
  }
  bool Make() {
    bool ok = false;
    // With set -e the shell stops at the first step that fails and ok turns false; without it only
    // the last step would decide.
    const std::string out = Shell("set -e; " + script_, &ok);
    EXPECT_TRUE(ok) << script_ << "\n" << out;
    return ok;
  }
  /// Contents of every file copied in, by DOS path.
  const std::map<std::string, std::string>& Contents() const { return contents_; }

 private:
  // The :: is the mtools' name for the image given with -i, so ARCHDIR\INSIDE.TXT becomes
  // ::/ARCHDIR/INSIDE.TXT, quoted for the shell.
  static std::string Target(const std::string& path) { return Quoted("::/" + Slashed(path)); }
  TempFolder& folder_;
  std::string image_;
  std::string script_;
  int files_ = 0;
  std::map<std::string, std::string> contents_;
};

std::unique_ptr<FatDrive> OpenImage(const std::string& image) {
  return std::make_unique<FatDrive>(std::make_unique<FileBlockDevice>(image));
}

std::string Join(const std::string& dir, const std::string& name) { return dir.empty() ? name : dir + "\\" + name; }

// Every entry below the root, depth first, each directory entered where it
// stands in its parent: the order in which mattrib -/ shows them.
void WalkTree(Drive& drive, const std::string& dir, std::vector<std::pair<std::string, DirEntry>>& out) {
  std::vector<DirEntry> entries;
  ASSERT_TRUE(drive.ListDirectory(dir, entries)) << dir;
  for (const DirEntry& e : entries) {
    // Entering . or .. would never end, and a volume label names no file.
    if (e.name == "." || e.name == ".." || (e.attributes & kAttrVolumeLabel)) continue;
    out.emplace_back(Join(dir, e.name), e);
    if (e.attributes & kAttrDirectory) WalkTree(drive, Join(dir, e.name), out);
  }
}

// Free bytes as the drive reports them through function 36h's figures.
uint64_t FreeBytes(const DiskFreeSpace& s) { return uint64_t{s.free_clusters} * s.sectors_per_cluster * s.bytes_per_sector; }
// The first factor is widened before the product is taken, so it is computed in 64 bits whatever
// the width of the fields.
uint64_t TotalBytes(const DiskFreeSpace& s) {
  return uint64_t{s.total_clusters} * s.sectors_per_cluster * s.bytes_per_sector;
}

// ---------------------------------------------------------------------------
// A labelled 1.44 MB diskette with a tree nine levels deep, hidden, system
// and read-only files, a 30h and a 12h directory, a long name and a deleted
// file, made once for the suite.

class LabelledDiskette : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Leaves made_ false; SetUp() tests for the tools first and so skips instead of failing.
    if (!HaveImageTools()) return;
    folder_ = new TempFolder;
    maker_ = new ImageMaker(*folder_, "labelled.img");
    ImageMaker& m = *maker_;
    m.Format("mkfs.fat -C -n 'ZEB TEST' -f 2", "1440");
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
    for (int level = 1; level <= 9; ++level) {
      dir = Join(dir, "LEVEL" + std::to_string(level));
      // The directory must exist before its file and the next level. FILE1.TXT has 300 bytes and
      // FILE9.TXT 2700, so the files run from one 512-byte sector to six.
      m.Dir(dir).File(Join(dir, "FILE" + std::to_string(level) + ".TXT"), Pattern(level * 300, level));
    }
    m.File("LAST.TXT", "after the tree");
    made_ = m.Make();
  }
  static void TearDownTestSuite() {
    // The maker goes first because it refers to the folder.
    delete maker_;
    delete folder_;
    maker_ = nullptr;
    folder_ = nullptr;
  }
  void SetUp() override {
    if (!HaveImageTools()) GTEST_SKIP() << "mkfs.fat or the mtools are missing";
    ASSERT_TRUE(made_);
    checksum_ = FileChecksum(Image());
    drive_ = OpenImage(Image());
  }
  void TearDown() override {
    // Null after a skipped or failed SetUp(), for which gtest still calls TearDown(), and after a
    // test has moved the drive away; then there is nothing to check.
    if (drive_) {
      EXPECT_EQ(drive_->Problem(), "");
      EXPECT_EQ(FileChecksum(Image()), checksum_) << "reading changed the image";
    }
  }
  static const std::string& Image() { return maker_->Image(); }

  // Static because the image is built once and shared; the tests may only read it, which
  // TearDown() checks with the checksum.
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
    for (const testing::MdirEntry& e : mdir.entries)
      expected += e.name + (e.directory ? " <DIR>" : " " + std::to_string(e.size)) + "\n";
    for (const DirEntry& e : ours) {
      // mdir's entries hold no label. Only the archive bit is ignored in the comparison: a
      // long-name slot has attributes 0Fh, does not equal the label's 08h and would show up in got
      // as a mismatch.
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
  // Looking in the root is enough, as the one long name is there and a short name in the root is
  // also its whole path.
  for (const testing::MdirEntry& e : testing::Mdir(Image(), "").entries)
    if (!e.long_name.empty()) long_names[e.name] = e.long_name;
  std::vector<std::string> order;
  for (const auto& [path, e] : tree) {
    const std::string shown = long_names.count(path) ? long_names[path] : path;
    order.push_back(shown);
    ASSERT_TRUE(mattrib.attributes.count(shown)) << shown;
    EXPECT_EQ(e.attributes & ~kAttrDirectory, mattrib.attributes.at(shown)) << path;
  }
  EXPECT_EQ(order, mattrib.order);
  // Widens the attribute byte to int so that -1 for a missing path cannot be taken for an
  // attribute value.
  const auto attributes_of = [&](const std::string& path) {
    for (const auto& [p, e] : tree)
      if (p == path) return int{e.attributes};
    return -1;
  };
  // Directory 10h with archive 20h; HIDDIR is 10h with hidden 02h, and IO.SYS is archive 20h,
  // system 04h, hidden 02h and read-only 01h.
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
  EXPECT_EQ(TotalBytes(space), testing::Mdir(blank.Image(), "").free_bytes);
  // 2847 sectors of 512 bytes: the 2880 of the diskette less 33 for the boot sector, the two FATs
  // and the root directory.
  EXPECT_EQ(TotalBytes(space), 1457664u);
}

TEST_F(LabelledDiskette, EveryFileReadsAsItWasCopiedIn) {
  for (const auto& [path, contents] : maker_->Contents()) {
    // File() recorded it before the mdel in the script removed it.
    if (path == "GONE.TXT") continue;
    const std::string dos_path = path == "Long file name.txt" ? "LONGFI~1.TXT" : path;
    std::string read;
    ASSERT_TRUE(drive_->ReadFile(dos_path, read)) << dos_path;
    // Compared inside EXPECT_TRUE so a mismatch prints sizes and not up to 180000 binary bytes.
    EXPECT_TRUE(read == contents) << dos_path << ": " << read.size() << " bytes, " << contents.size() << " copied in";
  }
}

TEST_F(LabelledDiskette, TheDosServicesFindWhatTheWalkAsksFor) {
  // The drive moves into the services and drive_ becomes null, so TearDown() makes no checks here
  // and dos.Problems() at the end takes the place of Problem().
  DosServices dos(std::move(drive_), nullptr, nullptr, {}, "");
  dos.SelectDrive(kDriveA);
  const auto found = [&](uint8_t mask) {
    FindRecord record;
    std::string names;
    for (bool ok = dos.FindFirst("*.*", mask, record); ok; ok = dos.FindNext(record)) names += record.name + " ";
    return names;
  };
  // A zero mask leaves out directories, the label and whatever is hidden or system, but not
  // read-only files: READONLY.TXT stays and IO.SYS goes.
  EXPECT_EQ(found(0), "EMPTY.TXT ONE.TXT SECTOR.BIN SECTOR1.BIN READONLY.TXT BIG.BIN LONGFI~1.TXT LAST.TXT ");
  // The directory bit alone adds ARCHDIR and LEVEL1; HIDDIR stays out because it is hidden as
  // well.
  EXPECT_EQ(found(kAttrDirectory),
            "EMPTY.TXT ONE.TXT SECTOR.BIN SECTOR1.BIN READONLY.TXT BIG.BIN ARCHDIR LONGFI~1.TXT LEVEL1 LAST.TXT ");
  std::string label;
  ASSERT_TRUE(dos.VolumeLabel(1, label));
  EXPECT_EQ(label, "ZEB TEST   ");
  // Eight levels of "LEVELn" fit in 63 bytes; so does the ninth (62).
  std::string path;
  // Each \LEVELn is 7 characters, nine make 63, and without the leading backslash 62 are left.
  for (int level = 1; level <= 9; ++level) path += "\\LEVEL" + std::to_string(level);
  ASSERT_TRUE(dos.ChangeDirectory(path));
  EXPECT_EQ(found(0), "FILE9.TXT ");
  EXPECT_EQ(found(kAttrDirectory), ". .. FILE9.TXT ");
  EXPECT_TRUE(dos.Problems().empty());
}

// ---------------------------------------------------------------------------
// Every diskette format, and FAT16 disks, against mdir.

struct Format {
  const char* name;
  const char* format;  ///< the command that makes the blank image
  const char* after_image;
  bool fat12;
};

class DisketteFormats : public ::testing::TestWithParam<Format> {};

TEST_P(DisketteFormats, ListingFreeAndTotalAgreeWithMdir) {
  if (!HaveImageTools()) GTEST_SKIP() << "mkfs.fat or the mtools are missing";
  const Format& format = GetParam();
  TempFolder folder;
  ImageMaker blank(folder, "blank.img");
  ASSERT_TRUE(blank.Format(format.format, format.after_image).Make());
  // Free bytes of the blank image are all of its data area, which makes them the expected total
  // for the filled image made by the same command.
  const uint64_t all_free = testing::Mdir(blank.Image(), "").free_bytes;
  ImageMaker m(folder, "full.img");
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
  ASSERT_TRUE(ParseBootSector(FileBytes(m.Image()).data(), geometry, problem)) << problem;
  // The width follows from the number of clusters, FAT12 below 4085: FAT16_8M has 8192 KB in
  // clusters of two 512-byte sectors, a little under 8192 clusters, and so needs 16-bit entries.
  EXPECT_EQ(geometry.fat12, format.fat12) << geometry.cluster_count << " clusters";

  auto drive = OpenImage(m.Image());
  for (const std::string dir : {"", "DIR", "DIR\\SUB"}) {
    std::vector<DirEntry> ours;
    ASSERT_TRUE(drive->ListDirectory(dir, ours)) << dir;
    std::string expected, got;
    for (const testing::MdirEntry& e : testing::Mdir(m.Image(), dir).entries)
      expected += e.name + " " + std::to_string(e.size) + "\n";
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
  EXPECT_EQ(TotalBytes(space), all_free);
  EXPECT_EQ(drive->Problem(), "");
  EXPECT_EQ(FileChecksum(m.Image()), checksum);
}

// The disk with 1024-byte sectors catches arithmetic that takes 512 for granted, and the two FAT16
// disks take the 16-bit path. The lambda names each test after its format, so the names must
// differ.
INSTANTIATE_TEST_SUITE_P(
    FloppiesAndMore, DisketteFormats,
    ::testing::Values(Format{"160K", "mformat -C -f 160 -v F160 -i", "::", true},
                      Format{"360K", "mformat -C -f 360 -i", "::", true},
                      Format{"720K", "mformat -C -f 720 -i", "::", true},
                      Format{"1200K", "mformat -C -f 1200 -i", "::", true},
                      Format{"1440K", "mformat -C -f 1440 -v F1440 -i", "::", true},
                      Format{"2880K", "mformat -C -f 2880 -i", "::", true},
                      Format{"1440K_1024_byte_sectors", "mkfs.fat -C -F 12 -S 1024 -f 2 -n BIGSECT", "1440", true},
                      Format{"FAT16_8M", "mkfs.fat -C -F 16 -s 2 -n FAT16", "8192", false},
                      Format{"FAT16_32M", "mkfs.fat -C -F 16 -s 8", "32768", false}),
    [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zeb
