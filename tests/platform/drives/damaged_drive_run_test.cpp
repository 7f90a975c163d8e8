// A damaged diskette in a whole-process run: the scan finds it blank, and
// zeb names the drive and what was wrong on standard error at its end.

#include <gtest/gtest.h>

#include "support/disk_images.h"
#include "support/run_zeb.h"

namespace zeb {
namespace {

TEST(DamagedDriveRun, TheFirstProblemIsToldOnStandardErrorNamingTheDrive) {
  if (!testing::HaveImageTools()) GTEST_SKIP() << "mkfs.fat or the mtools are missing";
  testing::TempFolder folder;
  const std::string image = folder / "damaged.img";
  bool ok = false;
  testing::Shell("mkfs.fat -C -n DAMAGED " + testing::Quoted(image) + " 1440 >/dev/null", &ok);
  ASSERT_TRUE(ok);
  std::vector<uint8_t> bytes = testing::FileBytes(image);
  bytes[11] = 0xBC;  // 700 bytes per sector
  bytes[12] = 0x02;
  testing::WriteFileBytes(image, bytes);
  const uint64_t checksum = testing::FileChecksum(image);

  const auto run = testing::RunHeadlessZeb("<Enter><Enter><dump>x", {"--drive-a=" + image});
  EXPECT_EQ(run.status, 3) << run.err;
  const std::vector<testing::Snapshot> shots = testing::ParseScreenDump(run.dump);
  ASSERT_GE(shots.size(), 1u);
  EXPECT_EQ(shots[0].Text(15, 23, 35), "Disk is blank or Drive door is open");
  EXPECT_EQ(run.err,
            "zeb: the key script ran out after 3 keys, at the label stock menu\n"
            "zeb: drive A: not a FAT12 or FAT16 disk (bytes per sector 700)\n");
  EXPECT_EQ(testing::FileChecksum(image), checksum);
}

}  // namespace
}  // namespace zeb
