// Notes and logo files written on the host are often UTF-8 with Linux line
// ends; the program reads code page 437 with DOS ones. Files on a diskette
// image are read as they are.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/drives/dos_services.h"
#include "platform/drives/fat/block_device.h"
#include "platform/drives/fat/fat_drive.h"
#include "platform/drives/host_dir_drive.h"
#include "platform/text/cp437.h"
#include "support/disk_images.h"

namespace zeb {
namespace {

TEST(HostText, UnicodeBecomesCodePage437AndTheRestStays) {
  struct Case {
    std::string text, read;
  };
  const Case cases[] = {
      {"Caf\xC3\xA9 \xC2\xBD\r\n", "Caf\x82 \xAB\r\n"},         // é and ½ are there
      {"\xE2\x82\xAC 5\tlin\xC3\xA9\x1A", "? 5\tlin\x82\x1A"},  // the euro is not; tab and Ctrl-Z stay
      {"\xE2\x98\xBA smile", "? smile"},                        // a glyph of a control byte
      {"plain ASCII\r\n", "plain ASCII\r\n"},
      {"Caf\x82 \xAB\r\n", "Caf\x82 \xAB\r\n"},  // not UTF-8: code page 437 already
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HostTextToCp437(c.text), c.read) << c.text;
}

TEST(HostText, LinuxLineEndsBecomeDosOnes) {
  struct Case {
    std::string text, read;
  };
  const Case cases[] = {
      {"a\nb\n", "a\r\nb\r\n"},
      {"\n\nthird\n", "\r\n\r\nthird\r\n"},  // empty lines stay lines
      {"dos\r\nalready\r\n", "dos\r\nalready\r\n"},
      {"mixed\r\n\nend", "mixed\r\n\r\nend"},
      {"lone\rcarriage return", "lone\rcarriage return"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HostLineEndsToDos(c.text), c.read) << ::testing::PrintToString(c.text);
}

// The notes file as the program opens it: converted on a folder drive,
// byte for byte on an image (copied there as it is, not with mcopy -t).
TEST(HostText, OnlyAFolderDrivesNotesAreConverted) {
  if (!testing::HaveImageTools()) GTEST_SKIP() << "mkfs.fat or the mtools are missing";
  testing::TempFolder folder;
  const std::string disk = folder / "disk";
  ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
  const std::string notes = "M\xC3\xBCller's disk\n\nLET094\n";
  std::ofstream(disk + "/THIS350.TXT", std::ios::binary) << notes;
  const std::string image = folder / "disk.img";
  bool ok = false;
  testing::Shell("mkfs.fat -C " + testing::Quoted(image) + " 360 >/dev/null && mcopy -i " +
                     testing::Quoted(image) + " " + testing::Quoted(disk + "/THIS350.TXT") + " ::",
                 &ok);
  ASSERT_TRUE(ok);
  const auto read = [](std::unique_ptr<Drive> drive) {
    DosServices dos(std::move(drive), nullptr, nullptr, {}, "");
    dos.SelectDrive(kDriveA);
    const int handle = dos.OpenFile("THIS350.TXT");
    std::string text;
    for (uint8_t byte; dos.ReadByte(handle, byte);) text += static_cast<char>(byte);
    return text;
  };
  EXPECT_EQ(read(std::make_unique<HostDirDrive>(disk, nullptr)), "M\x81ller's disk\r\n\r\nLET094\r\n");
  EXPECT_EQ(read(std::make_unique<FatDrive>(std::make_unique<FileBlockDevice>(image))), notes);
}

}  // namespace
}  // namespace zeb
