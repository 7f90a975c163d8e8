/*
 * Checks the DOS layer over the drives: the attribute and name filters by themselves, then
 * searches, directory changes, labels and file reads through DosServices. A test adds its entries
 * to a drive in memory, or uses a real folder and disk image for the large files, gives the drive
 * to DosServices as A: and reads the answers back. The drive is moved in, so its entries must be
 * complete before that. The current drive and directory carry over from step to step, which makes
 * the order of calls within a test matter.
 */
#include "platform/drives/dos_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/drives/host_dir_drive.h"
#include "support/disk_images.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

TEST(DosSearch, AttributeMaskAsDosFiltersIt) {
  struct Case {
    uint8_t attributes, mask;
    bool returned;
  };
  // In the long-name rows the two top bits are dropped before the comparison: 4Fh and CFh both
  // leave 0Fh and are refused, while 2Fh has the archive bit as well, is no long-name piece, and
  // passes because mask 3Fh covers its hidden, system and label bits.
  const Case cases[] = {
      {0x00, 0, true},  {0x01, 0, true},  {0x20, 0, true},  {0x21, 0, true},
      {0x02, 0, false}, {0x04, 0, false}, {0x10, 0, false}, {0x08, 0, false},
      {0x10, 16, true}, {0x30, 16, true}, {0x12, 16, false}, {0x14, 16, false},
      {0x00, 16, true}, {0x0F, 16, false}, {0x0F, 0x3F, false}, {0x28, 8, true},
      {0x08, 16, false}, {0x06, 6, true},
      // The volume-label bit counts like the hidden and system bits...
      {0x08, 0x18, true}, {0x28, 0x18, true}, {0x18, 0x10, false},
      // ...and a mask of exactly 08h finds labels alone.
      {0x00, 8, false}, {0x20, 8, false}, {0x10, 8, false},
      // Long-name pieces, whatever their two top bits.
      {0x4F, 0x3F, false}, {0xCF, 0x3F, false}, {0x2F, 0x3F, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PassesAttributeMask(c.attributes, c.mask), c.returned)
        << "attributes " << int(c.attributes) << " mask " << int(c.mask);
  }
}

TEST(DosSearch, PatternsMatchWithoutRegardToCase) {
  EXPECT_TRUE(MatchesPattern("THIS350.TXT", "This350.txt"));
  EXPECT_TRUE(MatchesPattern("README", "*.*"));
  // The pattern asks for a dot, yet a name without an extension matches too.
  EXPECT_TRUE(MatchesPattern("A.B", "*.*"));
  EXPECT_TRUE(MatchesPattern("ABC.TXT", "A?C.*"));
  EXPECT_FALSE(MatchesPattern("THIS350.TX", "This350.txt"));
  EXPECT_FALSE(MatchesPattern("THIS350.TXT", "This35.txt"));
  // The code page's own case table: é is É, â has no capital.
  EXPECT_TRUE(MatchesPattern("CAF\x90.TXT", "caf\x82.txt"));
  // Byte 83h has no capital to turn into, so it must match itself unchanged.
  EXPECT_TRUE(MatchesPattern("P\x83TE", "p\x83te"));
  // Folding case turns 82h into 90h and does not strip the accent, so a plain E is another letter.
  EXPECT_FALSE(MatchesPattern("CAFE.TXT", "caf\x82.txt"));
}

TEST(DosServices, FindsInTheCurrentDirectoryOfTheCurrentDrive) {
  auto drive = std::make_unique<testing::MemoryDrive>();
  drive->Add("", {"LABEL", kAttrVolumeLabel | kAttrArchive, 0});
  drive->Add("", {"ONE.TXT", kAttrArchive, 0}, "1");
  drive->Add("", {"HIDDEN.SYS", kAttrHidden | kAttrSystem, 0});
  drive->Add("", {"SUB", kAttrDirectory, 0});
  drive->Add("SUB", {"TWO.TXT", 0, 0}, "22");
  DosServices dos(std::move(drive), nullptr, nullptr, {}, "");
  dos.SelectDrive(kDriveA);
  FindRecord record;
  std::vector<std::string> names;
  for (bool found = dos.FindFirst("*.*", 16, record); found; found = dos.FindNext(record))
    names.push_back(record.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ONE.TXT", "SUB"}));
  EXPECT_TRUE(dos.ChangeDirectory("\\SUB"));
  std::string dir;
  EXPECT_TRUE(dos.CurrentDirectory(1, dir));
  EXPECT_EQ(dir, "SUB");
  names.clear();
  for (bool found = dos.FindFirst("*.*", 16, record); found; found = dos.FindNext(record))
    names.push_back(record.name);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "TWO.TXT"}));
  EXPECT_FALSE(dos.ChangeDirectory("\\NONE"));
  // Drive number 0 means the current drive and 1 means A:; both are A: here, and the refused
  // change just before has left SUB in place.
  EXPECT_TRUE(dos.CurrentDirectory(0, dir));
  EXPECT_EQ(dir, "SUB");
  std::string label;
  EXPECT_TRUE(dos.VolumeLabel(1, label));
  EXPECT_EQ(label, "LABEL      ");
}

// Runs one search of the current directory to its end and gives the names in the order found. The
// same record goes from FindFirst to each FindNext, and a search that finds nothing gives an empty
// list.
std::vector<std::string> Found(DosServices& dos, uint8_t mask) {
  FindRecord record;
  std::vector<std::string> names;
  for (bool found = dos.FindFirst("*.*", mask, record); found; found = dos.FindNext(record))
    names.push_back(record.name);
  return names;
}

TEST(DosServices, TheWalksTwoSearchesSeeWhatDosShows) {
  auto drive = std::make_unique<testing::MemoryDrive>();
  drive->Add("", {"DISK", kAttrVolumeLabel | kAttrArchive, 0});
  drive->Add("", {"PLAIN", 0, 0});
  drive->Add("", {"READ.ONL", kAttrReadOnly, 0});
  drive->Add("", {"ARCH.IVE", kAttrArchive | kAttrReadOnly, 0});
  drive->Add("", {"HID.DEN", kAttrHidden, 0});
  drive->Add("", {"SYS.TEM", kAttrSystem | kAttrArchive, 0});
  drive->Add("", {"DIR", kAttrDirectory, 0});
  drive->Add("", {"ARCHDIR", kAttrDirectory | kAttrArchive, 0});
  drive->Add("", {"HIDDIR", kAttrDirectory | kAttrHidden, 0});
  drive->Add("ARCHDIR", {"IN.SID", kAttrArchive, 0});
  DosServices dos(std::move(drive), nullptr, nullptr, {}, "");
  dos.SelectDrive(kDriveA);
  // ARCH.IVE has attributes 21h and still shows with mask 0; HID.DEN and SYS.TEM stay out because
  // their hidden or system bit is not in the mask.
  EXPECT_EQ(Found(dos, 0), (std::vector<std::string>{"PLAIN", "READ.ONL", "ARCH.IVE"}));
  // The directory bit adds directories to the plain files rather than picking directories alone.
  // HIDDIR, 12h, stays out: its bit 02h is not in mask 10h.
  EXPECT_EQ(Found(dos, kAttrDirectory),
            (std::vector<std::string>{"PLAIN", "READ.ONL", "ARCH.IVE", "DIR", "ARCHDIR"}));
  // A 30h directory can still be entered; its dot entries come with mask 16 only.
  ASSERT_TRUE(dos.ChangeDirectory("\\ARCHDIR"));
  EXPECT_EQ(Found(dos, 0), (std::vector<std::string>{"IN.SID"}));
  EXPECT_EQ(Found(dos, kAttrDirectory), (std::vector<std::string>{".", "..", "IN.SID"}));
  // Neither search lists this hidden directory, but it can still be entered by name.
  EXPECT_TRUE(dos.ChangeDirectory("\\HIDDIR"));
}

TEST(DosServices, ChangeDirectoryKeepsToTheSixtyFourBytesOfFunction47h) {
  auto drive = std::make_unique<testing::MemoryDrive>();
  // Four full 8.3 names and their backslashes take 51 bytes; a fifth name
  // of 11 characters makes 63, which fits with the NUL; 12 make 64.
  std::string dir;
  // Each round creates a directory inside the one before, so the path may grow only after Add has
  // used it. The sum is 4 x 12 characters and 3 backslashes, 51.
  for (int level = 0; level < 4; ++level) {
    drive->Add(dir, {"ABCDEFGH.IJK", kAttrDirectory, 0});
    dir += (dir.empty() ? "" : "\\") + std::string("ABCDEFGH.IJK");
  }
  drive->Add(dir, {"ABCDEFGH.IJ", kAttrDirectory, 0});
  drive->Add(dir, {"ABCDEFGH.IJL", kAttrDirectory, 0});
  drive->Add(dir, {"FILE.TXT", kAttrArchive, 0}, "x");
  DosServices dos(std::move(drive), nullptr, nullptr, {}, "");
  dos.SelectDrive(kDriveA);
  // The leading backslash makes the path absolute and is not part of the 51 characters that are
  // counted.
  ASSERT_TRUE(dos.ChangeDirectory("\\" + dir));
  // Relative to the current directory: 51 + 1 + 12 = 64 characters, which leaves no room for the
  // NUL in 64 bytes.
  EXPECT_FALSE(dos.ChangeDirectory("ABCDEFGH.IJL"));
  EXPECT_FALSE(dos.ChangeDirectory("FILE.TXT")) << "a file is no directory";
  std::string current;
  ASSERT_TRUE(dos.CurrentDirectory(0, current));
  EXPECT_EQ(current, dir) << "a refused change leaves the directory as it was";
  // One character less: 51 + 1 + 11 = 63, and the NUL is the 64th byte. The lower-case spelling
  // must find the directory too.
  ASSERT_TRUE(dos.ChangeDirectory("abcdefgh.ij"));
  ASSERT_TRUE(dos.CurrentDirectory(1, current));
  EXPECT_EQ(current.size(), 63u);
  EXPECT_TRUE(dos.ChangeDirectory(".."));
  EXPECT_TRUE(dos.ChangeDirectory("\\"));
  ASSERT_TRUE(dos.CurrentDirectory(1, current));
  // The root is reported as an empty string, without a backslash.
  EXPECT_EQ(current, "");
}

TEST(DosServices, TheVolumeLabelIsTheRootsLabelEntry) {
  struct Case {
    uint8_t attributes;
    bool is_label;
  };
  // The archive bit may stand beside the label bit (28h), but the hidden bit (0Ah) or the
  // directory bit (18h) makes the entry something other than the disk's label.
  for (const Case c : {Case{0x08, true}, Case{0x28, true}, Case{0x0A, false}, Case{0x18, false}}) {
    auto drive = std::make_unique<testing::MemoryDrive>();
    drive->Add("", {"SUB", kAttrDirectory, 0});
    // A label entry below the root, added before the root's own, must not be taken for the disk's
    // label.
    drive->Add("SUB", {"NOT ROOT", kAttrVolumeLabel, 0});
    drive->Add("", {"MY DISK", c.attributes, 0});
    DosServices dos(std::move(drive), nullptr, nullptr, {}, "");
    // A failed call must leave the caller's string alone, which only a string with something in it
    // can show.
    std::string label = "unchanged";
    EXPECT_EQ(dos.VolumeLabel(1, label), c.is_label) << "attributes " << int(c.attributes);
    EXPECT_EQ(label, c.is_label ? "MY DISK    " : "unchanged");
  }
}

TEST(DosServices, AnEmptyDriveAnswersNothing) {
  // A null first argument stands for a drive A: without a disk; selecting it is allowed, and the
  // questions after that fail.
  DosServices dos(nullptr, nullptr, nullptr, {}, "");
  dos.SelectDrive(kDriveA);
  FindRecord record;
  EXPECT_FALSE(dos.FindFirst("*.*", 0, record));
  EXPECT_FALSE(dos.ChangeDirectory("\\"));
  DiskFreeSpace space;
  EXPECT_FALSE(dos.DiskFree(1, space));
  std::string label = "unchanged";
  EXPECT_FALSE(dos.VolumeLabel(1, label));
  EXPECT_EQ(label, "unchanged");
}

TEST(DosServices, FilesAreReadByteByByte) {
  auto drive = std::make_unique<testing::MemoryDrive>();
  drive->Add("", {"THIS350.TXT", kAttrArchive, 0}, "ab");
  DosServices dos(std::move(drive), nullptr, nullptr, {}, "");
  dos.SelectDrive(kDriveA);
  const int handle = dos.OpenFile("This350.txt");
  ASSERT_GE(handle, 0);
  uint8_t byte = 0;
  EXPECT_TRUE(dos.ReadByte(handle, byte));
  EXPECT_EQ(byte, 'a');
  EXPECT_TRUE(dos.ReadByte(handle, byte));
  EXPECT_FALSE(dos.ReadByte(handle, byte));
  dos.CloseFile(handle);
  // A closed handle gives no more bytes.
  EXPECT_FALSE(dos.ReadByte(handle, byte));
  EXPECT_EQ(dos.OpenFile("MISSING.TXT"), -1);
}

// Bytes an open file gives before it ends.
size_t ReadableBytes(DosServices& dos, const std::string& name, std::string* start = nullptr) {
  // A file that cannot be opened counts as 0 bytes, the same as an empty one, so a caller that
  // expects a positive count also learns that the open succeeded.
  const int handle = dos.OpenFile(name);
  if (handle < 0) return 0;
  size_t count = 0;
  // The whole file is counted, but at most its first 16 bytes are kept in start.
  for (uint8_t byte = 0; dos.ReadByte(handle, byte); ++count)
    if (start && count < 16) *start += static_cast<char>(byte);
  dos.CloseFile(handle);
  return count;
}

// A notes file or logo file of gigabytes is read only as far as the bound,
// from a folder, an image and the logo file's own drive alike.
TEST(DosServices, TextFilesAreReadOnlyAsFarAsTheBound) {
  testing::TempFolder folder;
  const std::string notes = folder / "THIS350.TXT";
  std::ofstream(notes) << "First note\r\n";
  std::filesystem::resize_file(notes, (4ull << 30) - 1);  // sparse: 4 GiB of nothing on the disk
  {
    // One host file serves twice: as THIS350.TXT in the folder that is A:, and as MYLOGO.TXT on
    // the logo drive, C:. The inner block ends these services before the file is resized below.
    DosServices dos(std::make_unique<HostDirDrive>(folder.Path(), nullptr), nullptr,
                    std::make_unique<LogoDrive>(notes), {}, "");
    dos.SelectDrive(kDriveA);
    std::string start;
    EXPECT_EQ(ReadableBytes(dos, "THIS350.TXT", &start), kMaxTextFileBytes);
    EXPECT_EQ(start.substr(0, 12), "First note\r\n");
    dos.SelectDrive(kDriveC);
    EXPECT_EQ(ReadableBytes(dos, "MYLOGO.TXT"), kMaxTextFileBytes);
  }
  // The folder and logo checks have run by now, so a machine without the tools still gets those.
  if (!testing::HaveImageTools()) GTEST_SKIP() << "mkfs.fat and the mtools are needed";
  const std::string image = folder / "disk.img";
  // Three times the bound is still too long to be read whole, and small enough to be copied into a
  // 1440 KiB image, which the first size was not.
  std::filesystem::resize_file(notes, 3 * kMaxTextFileBytes);
  bool ok = false;
  testing::Shell("mkfs.fat -C " + testing::Quoted(image) + " 1440 >/dev/null && mcopy -i " +
                     testing::Quoted(image) + " " + testing::Quoted(notes) + " ::",
                 &ok);
  ASSERT_TRUE(ok);
  std::string error;
  DosServices dos(OpenDrive(image, nullptr, error), nullptr, nullptr, {}, "");
  dos.SelectDrive(kDriveA);
  EXPECT_EQ(ReadableBytes(dos, "THIS350.TXT"), kMaxTextFileBytes) << error;
}

}  // namespace
}  // namespace zeb
