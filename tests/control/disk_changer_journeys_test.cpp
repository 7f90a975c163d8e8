// Whole runs of the zeb program with a pile of diskettes for drive A:: the
// next goes in each time the program comes back to the drive menu after a
// disk was read, and after the last the drive stands empty.

#include <gtest/gtest.h>

#include "support/disk_images.h"
#include "support/run_zeb.h"

namespace zeb {
namespace {

using testing::ParseScreenDump;
using testing::Quoted;
using testing::TempFolder;

// Three images labelled ONE, TWO and THREE, each with a file of its name.
std::vector<std::string> ThreeImages(const TempFolder& folder) {
  std::vector<std::string> images;
  for (const std::string name : {"ONE", "TWO", "THREE"}) {
    const std::string image = folder / (name + ".img");
    bool ok = false;
    testing::Shell("mkfs.fat -C -n " + name + " " + Quoted(image) + " 1440 >/dev/null && echo " + name +
                       " >" + Quoted(folder / "f.txt") + " && mcopy -i " + Quoted(image) + " " +
                       Quoted(folder / "f.txt") + " ::" + name + ".TXT",
                   &ok);
    EXPECT_TRUE(ok) << image;
    images.push_back(image);
  }
  return images;
}

// Drive A: from the drive menu, Only Files, the title and code as offered,
// no notes, one label, not for the master disk, any key at the
// printer-ready screen: the end-of-run questions.
const std::string kOneLabel = "<Enter><Down><Down><Down><Down><Enter><Enter><Enter>n1<Enter>nx";
// No more labels for this disk, yes to another.
const std::string kAnotherDisk = "ny";
const std::string kBlank = "Disk is blank or Drive door is open";

TEST(DiskChangerJourneys, ThreeImagesYesToAnotherDiskTwiceThenTheDriveIsEmpty) {
  if (!testing::HaveImageTools()) GTEST_SKIP() << "mkfs.fat or the mtools are missing";
  TempFolder folder;
  const std::vector<std::string> images = ThreeImages(folder);
  const std::string keys = "<End><Enter>" + kOneLabel + kAnotherDisk + kOneLabel + kAnotherDisk + kOneLabel +
                           kAnotherDisk + "<Enter><dump>";
  const auto run = testing::RunHeadlessZeb(
      keys, {"--drive-a=" + images[0], "--drive-a=" + images[1], "--drive-a=" + images[2]});
  EXPECT_EQ(run.status, 3) << run.err;
  // Three labels, each with its own disk's volume label as the title and its own file.
  size_t from = 0;
  for (const std::string name : {"ONE", "TWO", "THREE"}) {
    const std::string title = name + std::string(18 - name.size(), ' ') + "  *";
    const size_t at = run.printed.find(title, from);
    ASSERT_NE(at, std::string::npos) << name << " is not the next title";
    EXPECT_NE(run.printed.find(name + std::string(8 - name.size(), ' ') + ".TXT", from), std::string::npos);
    from = at + 1;
  }
  const auto shots = ParseScreenDump(run.dump);
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots.back().Text(15, 23, static_cast<int>(kBlank.size())), kBlank) << "the fourth disk: none";
  const std::string report = "zeb: drive A: " + images[0] + ": labelled\nzeb: drive A: " + images[1] +
                             ": labelled\nzeb: drive A: " + images[2] + ": labelled\n";
  EXPECT_EQ(run.err.substr(run.err.size() - std::min(run.err.size(), report.size())), report) << run.err;
}

// Esc from the content-kind menu after a scan is a way back to the drive
// menu too: the next disk goes in. The information pages read no disk, so
// coming back from them changes nothing.
TEST(DiskChangerJourneys, EscAfterAScanBringsTheNextDiskAndTheInformationPagesDoNot) {
  if (!testing::HaveImageTools()) GTEST_SKIP() << "mkfs.fat or the mtools are missing";
  TempFolder folder;
  const std::vector<std::string> images = ThreeImages(folder);
  bool ok = false;
  testing::Shell("cd " + Quoted(folder.Path()) + " && zip -q pile.zip ONE.img TWO.img THREE.img", &ok);
  ASSERT_TRUE(ok);
  // Scan ONE, Esc back; the information pages and back; TWO labelled.
  const std::string keys =
      "<End><Enter>" + std::string("<Enter><Esc>") + "<Down><Down><Enter>xx" + kOneLabel + "nn" + "<Enter>";
  const auto run = testing::RunHeadlessZeb(keys, {"--drive-a=" + (folder / "pile.zip")});
  EXPECT_NE(run.printed.find("TWO                 *"), std::string::npos) << run.err;
  EXPECT_EQ(run.printed.find("ONE     .TXT"), std::string::npos);
  const std::string zip = folder / "pile.zip";
  const std::string report = "zeb: drive A: " + zip + ":ONE.img: not labelled\nzeb: drive A: " + zip +
                             ":TWO.img: labelled\nzeb: drive A: " + zip + ":THREE.img: not labelled\n";
  EXPECT_EQ(run.err.substr(run.err.size() - std::min(run.err.size(), report.size())), report) << run.err;
}

}  // namespace
}  // namespace zeb
