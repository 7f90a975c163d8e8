// The contract every drive backend keeps: the same small diskette, made as
// a FAT image, as a host directory and in memory, reads the same.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "platform/drive.h"
#include "platform/drives/fat/block_device.h"
#include "platform/drives/fat/fat_drive.h"
#include "platform/drives/host_dir_drive.h"
#include "support/disk_images.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::Quoted;
using testing::Shell;
using testing::TempFolder;

// One file or directory of the test diskette. The backends build their disk from these items and
// Expected() derives the right listing from the same ones, so a change here reaches both sides.
struct TreeItem {
  std::string dir;   ///< "" = the root
  std::string name;  ///< upper case, 8.3
  bool directory = false;
  std::string contents;
  bool read_only = false;
};

// In byte order of the names within each directory, so that the order of
// creation (the FAT image's order) and the byte order (the host's) agree.
const std::vector<TreeItem>& Tree() {
  // A directory must stand before what lies in it, because the backends create the items in this
  // order. The sizes are chosen around the 512-byte cluster: 1300 bytes take 3 clusters, 600 take
  // 2, and the empty file takes none.
  static const std::vector<TreeItem> tree = {
      {"", "DATA.BIN", false, std::string(1300, 'd')},
      {"", "EMPTY.TXT", false, ""},
      {"", "LOCKED.TXT", false, "locked\r\n", true},
      {"", "README.TXT", false, "hello\r\n"},
      {"", "SUB", true, ""},
      {"SUB", "DEEP", true, ""},
      {"SUB", "INNER.TXT", false, std::string(600, 'i')},
      {"SUB\\DEEP", "LAST.TXT", false, "last"},
  };
  return tree;
}
constexpr const char* kLabel = "CONTRACT";
// Files in whole 512-byte clusters (1 + 3 + 0 + 1 + 2 + 1) and a cluster for each directory (2).
constexpr uint16_t kUsedClusters = 10;

// The tree and the drives use DOS backslashes; the mtools and the host's file calls are given
// forward slashes.
std::string Slashed(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string Lower(std::string text) {
  // Through unsigned char, because std::tolower is undefined for negative values other than EOF,
  // which a plain char above 7Fh may be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Makes the diskette as a real FAT image with mkfs.fat and the mtools, and checks after the test
// that reading it has not altered a byte.
class FatImageBackend {
 public:
  static constexpr const char* kName = "FAT image";
  bool Available() const { return testing::HaveImageTools(); }
  std::unique_ptr<Drive> Make() {
    image_ = folder_ / "contract.img";
    // With set -e the script stops at the first command that fails, so an early failure is not
    // hidden by a later success.
    std::string script =
        "set -e; mkfs.fat -C -n " + std::string(kLabel) + " " + Quoted(image_) + " 1440 >/dev/null; ";
    int n = 0;
    for (const TreeItem& item : Tree()) {
      const std::string target =
          Quoted("::/" + Slashed(item.dir.empty() ? item.name : item.dir + "\\" + item.name));
      if (item.directory) {
        script += "mmd -i " + Quoted(image_) + " " + target + "; ";
        continue;
      }
      // Each file's contents go through a numbered host file, file0, file1 and so on, and take
      // their DOS name only when copied to the target.
      const std::string host = folder_ / ("file" + std::to_string(n++));
      testing::WriteFileBytes(host, {item.contents.begin(), item.contents.end()});
      script += "mcopy -i " + Quoted(image_) + " " + Quoted(host) + " " + target + "; ";
      if (item.read_only) script += "mattrib -i " + Quoted(image_) + " +r " + target + "; ";
    }
    bool ok = false;
    Shell(script, &ok);
    // An EXPECT, as the ASSERT macros return without a value and cannot be used in a function that
    // returns one.
    EXPECT_TRUE(ok) << script;
    // Taken once the image is finished and before the drive opens it, so that any difference in
    // Verify() comes from the test's own use.
    checksum_ = testing::FileChecksum(image_);
    return std::make_unique<FatDrive>(std::make_unique<FileBlockDevice>(image_));
  }
  void Verify() const { EXPECT_EQ(testing::FileChecksum(image_), checksum_) << "the image was changed"; }

 private:
  TempFolder folder_;
  std::string image_;
  uint64_t checksum_ = 0;
};

class HostDirBackend {
 public:
  static constexpr const char* kName = "host directory";
  bool Available() const { return true; }
  std::unique_ptr<Drive> Make() {
    const std::string root = folder_ / "contract";
    mkdir(root.c_str(), 0755);
    for (const TreeItem& item : Tree()) {
      // Lower-case host names: the diskette shows them in upper case.
      const std::string path =
          root + "/" + Lower(Slashed(item.dir.empty() ? item.name : item.dir + "\\" + item.name));
      if (item.directory) {
        EXPECT_EQ(mkdir(path.c_str(), 0755), 0) << path;
        continue;
      }
      testing::WriteFileBytes(path, {item.contents.begin(), item.contents.end()});
      // The write permission goes only after the contents are written; it is what stands for the
      // read-only attribute on the host.
      if (item.read_only) chmod(path.c_str(), 0444);
    }
    const std::string label = kLabel;
    return std::make_unique<HostDirDrive>(root, &label);
  }
  void Verify() const {}

 private:
  TempFolder folder_;
};

class MemoryBackend {
 public:
  static constexpr const char* kName = "memory";
  bool Available() const { return true; }
  std::unique_ptr<Drive> Make() {
    auto drive = std::make_unique<testing::MemoryDrive>();
    // The label is added first because Expected() puts it at the head of the root.
    drive->Add("", {kLabel, kAttrVolumeLabel, 0});
    for (const TreeItem& item : Tree()) {
      const uint8_t attributes =
          item.directory ? kAttrDirectory : kAttrArchive | (item.read_only ? kAttrReadOnly : 0);
      drive->Add(item.dir, {item.name, attributes, 0}, item.contents);
    }
    // Set by hand, since this drive has no real clusters to count: 2847 - 10 = 2837 free.
    drive->space = {1, static_cast<uint16_t>(2847 - kUsedClusters), 512, 2847};
    return drive;
  }
  void Verify() const {}
};

// Gives each test a fresh diskette from one backend, and lets that backend check its disk
// afterwards.
template <typename Backend>
class DriveContract : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!backend_.Available()) GTEST_SKIP() << "mkfs.fat or the mtools are missing";
    drive_ = backend_.Make();
    // TearDown() runs even when SetUp() skips, and without this flag Verify() would look at a disk
    // that was never made.
    made_ = true;
  }
  void TearDown() override {
    if (made_) backend_.Verify();
  }
  std::vector<DirEntry> List(const std::string& path) {
    std::vector<DirEntry> entries;
    EXPECT_TRUE(drive_->ListDirectory(path, entries)) << Backend::kName << ": " << path;
    return entries;
  }
  Backend backend_;
  // Declared after the backend and so destroyed before it: the drive is gone before the temporary
  // folder it reads from.
  std::unique_ptr<Drive> drive_;
  bool made_ = false;
};

// One line of text for each entry, with name, attributes and size, so that a failed comparison
// prints both listings readably.
std::string Describe(const std::vector<DirEntry>& entries) {
  std::string text;
  for (const DirEntry& e : entries) {
    text += e.name + " " + std::to_string(e.attributes) + " " + std::to_string(e.size) + "\n";
  }
  return text;
}

std::vector<DirEntry> Expected(const std::string& dir) {
  std::vector<DirEntry> entries;
  // The root has the label and no dot entries; a subdirectory has the two dot entries and no
  // label.
  if (dir.empty()) {
    entries.push_back({kLabel, kAttrVolumeLabel, 0});
  } else {
    entries.push_back({".", kAttrDirectory, 0});
    entries.push_back({"..", kAttrDirectory, 0});
  }
  for (const TreeItem& item : Tree()) {
    if (item.dir != dir) continue;
    const uint8_t attributes =
        item.directory ? kAttrDirectory : kAttrArchive | (item.read_only ? kAttrReadOnly : 0);
    // Directories have no contents in the tree, so their size comes out as 0.
    entries.push_back({item.name, attributes, static_cast<uint32_t>(item.contents.size())});
  }
  return entries;
}

using Backends = ::testing::Types<FatImageBackend, HostDirBackend, MemoryBackend>;
// Each TYPED_TEST below runs once for each backend, with TypeParam as the backend.
TYPED_TEST_SUITE(DriveContract, Backends);

TYPED_TEST(DriveContract, EveryDirectoryListsItsEntriesInOrder) {
  for (const std::string dir : {"", "SUB", "SUB\\DEEP"}) {
    // The this-> is needed because the base class depends on the type parameter, and its members
    // are not found by bare name.
    EXPECT_EQ(Describe(this->List(dir)), Describe(Expected(dir))) << TypeParam::kName << ": " << dir;
  }
}

TYPED_TEST(DriveContract, FilesReadWhole) {
  for (const TreeItem& item : Tree()) {
    if (item.directory) continue;
    // Filled beforehand to show that ReadFile replaces the string rather than adding to it; this
    // counts most for the empty file.
    std::string contents = "stale";
    const std::string path = item.dir.empty() ? item.name : item.dir + "\\" + item.name;
    ASSERT_TRUE(this->drive_->ReadFile(path, contents)) << TypeParam::kName << ": " << path;
    EXPECT_EQ(contents, item.contents) << TypeParam::kName << ": " << path;
  }
}

TYPED_TEST(DriveContract, WhatIsNotThereFailsAndChangesNothing) {
  std::vector<DirEntry> entries = {{"KEEP", 0, 0}};
  // Covers a file taken for a directory, a name that does not exist, in the root and below it, and
  // a path that leads through a file.
  for (const std::string path : {"README.TXT", "NOPE", "SUB\\NOPE", "README.TXT\\SUB", "SUB\\INNER.TXT"}) {
    EXPECT_FALSE(this->drive_->ListDirectory(path, entries)) << TypeParam::kName << ": " << path;
  }
  EXPECT_EQ(entries.size(), 1u);
  std::string contents = "kept";
  // Directories do not read as files, README.TXT exists in the root but not in SUB, and the label
  // is an entry without contents to read.
  for (const std::string path :
       {"SUB", "MISSING.TXT", "SUB\\DEEP", "SUB\\README.TXT", "README.TXT\\X", kLabel}) {
    EXPECT_FALSE(this->drive_->ReadFile(path, contents)) << TypeParam::kName << ": " << path;
  }
  EXPECT_EQ(contents, "kept");
}

TYPED_TEST(DriveContract, FreeSpaceIsWhatTheFilesAndDirectoriesLeave) {
  DiskFreeSpace space;
  ASSERT_TRUE(this->drive_->FreeSpace(space));
  EXPECT_EQ(space.bytes_per_sector, 512);
  EXPECT_EQ(space.sectors_per_cluster, 1);
  EXPECT_EQ(space.total_clusters, 2847);
  // The tree's 10 clusters leave 2837; a host directory must report the figures of the diskette,
  // not those of the host's disk.
  EXPECT_EQ(space.free_clusters, 2847 - kUsedClusters) << TypeParam::kName;
  EXPECT_EQ(this->drive_->Problem(), "") << TypeParam::kName;
}

TYPED_TEST(DriveContract, TheDosServicesSeeTheDiskAsDosWould) {
  // This empties drive_, which TearDown() does not use. The services end with the test body and
  // take the drive with them, so Verify() runs after the drive is closed.
  DosServices dos(std::move(this->drive_), nullptr, nullptr, {}, "");
  dos.SelectDrive(kDriveA);
  std::string label;
  ASSERT_TRUE(dos.VolumeLabel(1, label));
  EXPECT_EQ(label, "CONTRACT   ");
  ASSERT_TRUE(dos.ChangeDirectory("\\SUB\\DEEP"));
  // An absolute path works from inside DEEP as it does from the root.
  ASSERT_TRUE(dos.ChangeDirectory("\\SUB"));
  FindRecord record;
  std::vector<std::string> names;
  for (bool found = dos.FindFirst("*.*", kAttrDirectory, record); found; found = dos.FindNext(record))
    names.push_back(record.name);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "DEEP", "INNER.TXT"})) << TypeParam::kName;
  ASSERT_TRUE(dos.ChangeDirectory("\\"));
  // The name is relative, hence the return to the root just before. In lower case it must be found
  // on each backend, whatever the case of the stored name.
  const int handle = dos.OpenFile("readme.txt");
  ASSERT_GE(handle, 0);
  uint8_t byte = 0;
  EXPECT_TRUE(dos.ReadByte(handle, byte));
  EXPECT_EQ(byte, 'h');
}

}  // namespace
}  // namespace zeb
