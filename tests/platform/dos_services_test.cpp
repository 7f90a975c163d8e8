/*
 * Checks the DOS file services against small disks held in memory: first the two plain functions
 * that decide what a search returns, by attribute and by name, then DosServices itself. The
 * DosServices tests fill a drive or give none, hand it over as drive A:, select A: and only then
 * ask, because searches, directory changes and opens work on the current drive. Later steps of a
 * test build on the directory or file position that earlier ones left.
 */
#include "platform/dos_services.h"

#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace zeb {
namespace {

TEST(DosSearch, AttributeMaskAsDosFiltersIt) {
  struct Case {
    uint8_t attributes, mask;
    bool returned;
  };
  // Entry 12h with mask 10h is refused because bit 02h is set in the entry and not in the mask;
  // 21h passes mask 0, since read-only and archive do not hide a file. 0Fh fails even with 3Fh,
  // which holds all its bits.
  const Case cases[] = {
      {0x00, 0, true},  {0x01, 0, true},  {0x20, 0, true},  {0x21, 0, true},
      {0x02, 0, false}, {0x04, 0, false}, {0x10, 0, false}, {0x08, 0, false},
      {0x10, 16, true}, {0x30, 16, true}, {0x12, 16, false}, {0x14, 16, false},
      {0x00, 16, true}, {0x0F, 16, false}, {0x0F, 0x3F, false}, {0x28, 8, true},
      {0x08, 16, false}, {0x06, 6, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PassesAttributeMask(c.attributes, c.mask), c.returned)
        << "attributes " << int(c.attributes) << " mask " << int(c.mask);
  }
}

TEST(DosSearch, PatternsMatchWithoutRegardToCase) {
  EXPECT_TRUE(MatchesPattern("THIS350.TXT", "This350.txt"));
  EXPECT_TRUE(MatchesPattern("README", "*.*"));
  EXPECT_TRUE(MatchesPattern("A.B", "*.*"));
  EXPECT_TRUE(MatchesPattern("ABC.TXT", "A?C.*"));
  EXPECT_FALSE(MatchesPattern("THIS350.TX", "This350.txt"));
  EXPECT_FALSE(MatchesPattern("THIS350.TXT", "This35.txt"));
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
  // The dot entries were not added above; they come with being in a subdirectory.
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "TWO.TXT"}));
  EXPECT_FALSE(dos.ChangeDirectory("\\NONE"));
  EXPECT_TRUE(dos.CurrentDirectory(0, dir));
  EXPECT_EQ(dir, "SUB");
  std::string label;
  EXPECT_TRUE(dos.VolumeLabel(1, label));
  // The label comes padded with spaces to 11 characters: 5 letters and 6 spaces.
  EXPECT_EQ(label, "LABEL      ");
}

TEST(DosServices, AnEmptyDriveAnswersNothing) {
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
  // The file holds two bytes, so the third read reports the end by returning false.
  EXPECT_FALSE(dos.ReadByte(handle, byte));
  dos.CloseFile(handle);
  EXPECT_FALSE(dos.ReadByte(handle, byte));
  EXPECT_EQ(dos.OpenFile("MISSING.TXT"), -1);
}

}  // namespace
}  // namespace zeb
